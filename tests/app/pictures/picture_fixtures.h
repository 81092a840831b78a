#pragma once

// Small pictures made with libjpeg and libpng for the decoder tests: red on the left half, blue
// on the right.

#include <zlib.h>

#include <string>
#include <vector>

#include "tools/picture_encode.h"

namespace gallery::testing {

inline bool IsLeft(int x, int width) { return x < width / 2; }

// Red on the left half, blue on the right, in 1 (grey), 3 (RGB) or 4 (CMYK, inverted as Adobe
// stores it) components.
inline std::vector<unsigned char> HalfRedPixels(int width, int height, int components) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * components];
      const bool red = IsLeft(x, width);
      if (components == 4) {  // inverted C, M, Y, K
        p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255, p[3] = 255;
      } else if (components >= 3) {
        p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255;
      } else {
        p[0] = red ? 200 : 50;
      }
    }
  }
  return pixels;
}

inline std::string EncodeJpeg(int width, int height, int components) {
  return gallery::EncodeJpeg(HalfRedPixels(width, height, components), width, height, components,
                             90);
}

inline std::string EncodePng(int width, int height) {
  return gallery::EncodePng(HalfRedPixels(width, height, 3), width, height, 3);
}

// A progressive JPEG whose last scan is repeated until it has about `scans` scans: libjpeg only
// warns about the repeats, so without a limit it decodes them all.
inline std::string JpegWithScans(int scans) {
  const std::string jpeg =
      gallery::EncodeJpeg(HalfRedPixels(64, 64, 3), 64, 64, 3, 90, /*progressive=*/true);
  const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
  const std::string scan = jpeg.substr(lastScan, jpeg.size() - 2 - lastScan);
  std::string out = jpeg.substr(0, jpeg.size() - 2);
  for (int i = 0; i < scans; ++i) out += scan;
  return out + "\xFF\xD9";
}

inline void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A PNG signature and a valid IHDR chunk claiming width × height, and nothing more.
inline std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string chunk = "IHDR";
  PutBigEndian(chunk, width);
  PutBigEndian(chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutBigEndian(png, 13);
  png += chunk;
  PutBigEndian(png, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
  return png;
}

// A JPEG whose frame header claims width × height (each at most 65535), with no image data.
inline std::string JpegHeaderOnly(int width, int height) {
  std::string jpeg = EncodeJpeg(16, 16, 3);
  const std::size_t sof = jpeg.find("\xFF\xC0");
  jpeg[sof + 5] = static_cast<char>(height >> 8), jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8), jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

}  // namespace gallery::testing
