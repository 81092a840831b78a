#pragma once

// RGBA fixtures for the still decoders: red on the left half, blue on the right, encoded with the
// formats' own libraries (tools/still_encode.h), and headers that claim more than they hold.

#include <cstdint>
#include <string>

#include "app/pictures/picture_decoder.h"
#include "tools/still_encode.h"

namespace gallery::testing {

inline RgbaPixels HalfRedRgba(int width, int height, std::uint8_t alpha = 255) {
  RgbaPixels pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool red = x < width / 2;
      p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255, p[3] = alpha;
    }
  }
  return pixels;
}

// The pixel at (x, y) of a decoded picture.
struct Rgba {
  int r, g, b, a;
};
inline Rgba PixelAt(const DecodedPicture& picture, int x, int y) {
  const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
inline bool IsRed(Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }
inline bool IsBlue(Rgba p) { return p.r < 60 && p.g < 60 && p.b > 200; }

inline void PutLittleEndian(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An extended WebP (VP8X) whose header claims a width × height canvas, then a few bytes.
inline std::string WebpHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string chunk = "VP8X";
  PutLittleEndian(chunk, 10, 4);
  PutLittleEndian(chunk, 0, 4);
  PutLittleEndian(chunk, width - 1, 3);
  PutLittleEndian(chunk, height - 1, 3);
  std::string webp = "RIFF";
  PutLittleEndian(webp, static_cast<std::uint32_t>(4 + chunk.size() + 8), 4);
  return webp + "WEBP" + chunk + "VP8L" + std::string(4, '\0');
}

// A lossless WebP whose bitstream claims width × height (each at most 16384).
inline std::string WebpLosslessHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string bits;
  bits.push_back('\x2F');
  PutLittleEndian(bits, (width - 1) | ((height - 1) << 14) | (1u << 28), 4);  // alpha used
  bits += std::string(16, '\0');
  std::string webp = "RIFF";
  PutLittleEndian(webp, static_cast<std::uint32_t>(4 + 8 + bits.size()), 4);
  webp += "WEBPVP8L";
  PutLittleEndian(webp, static_cast<std::uint32_t>(bits.size()), 4);
  return webp + bits;
}

// A bottom-up 24-bit BMP header claiming width × height, without its pixels.
inline std::string BmpHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string bmp = EncodeBmp(HalfRedRgba(2, 2), 2, 2).substr(0, 54);
  bmp.replace(18, 4,
              std::string{static_cast<char>(width), static_cast<char>(width >> 8),
                          static_cast<char>(width >> 16), static_cast<char>(width >> 24)});
  bmp.replace(22, 4,
              std::string{static_cast<char>(height), static_cast<char>(height >> 8),
                          static_cast<char>(height >> 16), static_cast<char>(height >> 24)});
  return bmp;
}

// bytes with the big-endian 32-bit numbers of AVIF's ispe box (the picture's size) replaced.
inline std::string WithIspe(std::string avif, std::uint32_t width, std::uint32_t height) {
  const std::size_t ispe = avif.find("ispe");
  std::string size;
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) size.push_back(static_cast<char>(v >> shift));
  }
  avif.replace(ispe + 8, 8, size);  // after the box's version and flags
  return avif;
}

// A 128 × 64 AVIF grid whose grid box claims width × height (each at most 65535) instead.
inline std::string AvifGridClaiming(std::uint16_t width, std::uint16_t height) {
  std::string avif = EncodeAvifGrid(HalfRedRgba(64, 64), HalfRedRgba(64, 64));
  const std::string grid("\0\0\0\x01\0\x80\0\x40", 8);  // version, flags, 1 row, 2 columns
  const std::size_t at = avif.find(grid);
  if (at == std::string::npos) return {};
  avif[at + 4] = static_cast<char>(width >> 8), avif[at + 5] = static_cast<char>(width & 0xFF);
  avif[at + 6] = static_cast<char>(height >> 8), avif[at + 7] = static_cast<char>(height & 0xFF);
  return avif;
}

}  // namespace gallery::testing
