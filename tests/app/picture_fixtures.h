/*
 * Builds pictures in memory for the decoder tests. EncodeJpeg and EncodePng encode a picture that
 * is red on the left and blue on the right. PngHeaderOnly and JpegHeaderOnly return headers that
 * claim a size with no pixel data behind it. JpegHeaderOnly starts from a small EncodeJpeg result
 * and rewrites the size in its frame header. Each call returns a new string.
 */
#pragma once

// Small pictures made with libjpeg and libpng for the decoder tests: red on the left half, blue
// on the right.

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace gallery::testing {

// Red covers every x below width / 2: for width 64 that is columns 0 to 31, and for width 5 only
// columns 0 and 1.
inline bool IsLeft(int x, int width) { return x < width / 2; }

// A JPEG of 1 (grey), 3 (RGB) or 4 (Adobe CMYK, stored inverted as Adobe does) components.
inline std::string EncodeJpeg(int width, int height, int components) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates out and grows it while writing, and size holds its final length after
  // jpeg_finish_compress; the bytes are copied into a string before std::free releases the buffer.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  // This must come before jpeg_set_defaults, which picks its defaults from in_color_space.
  info.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &row[static_cast<std::size_t>(x) * components];
      const bool red = IsLeft(x, width);
      if (components == 4) {  // inverted C, M, Y, K
        // Red is stored as 255, 0, 0, 255 and blue as 0, 0, 255, 255; read inverted, red is full
        // magenta and yellow with no cyan or black, and blue is full cyan and magenta.
        p[0] = red ? 255 : 0, p[1] = red ? 0 : 0, p[2] = red ? 0 : 255, p[3] = 255;
        if (!red) p[0] = 0, p[1] = 0, p[2] = 255;
      } else if (components == 3) {
        p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255;
      } else {
        p[0] = red ? 200 : 50;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

inline std::string EncodePng(int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool red = IsLeft(x, width);
      p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255, p[3] = 255;
    }
  }
  png_alloc_size_t size = 0;
  // With a null buffer the first call only reports the size it needs; the second call writes into
  // a string of that size, and resize keeps only what was written.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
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
  // 13 is the IHDR data length: 4 bytes of width, 4 of height and the 5 bytes above; the CRC
  // covers the type and the data but not this length.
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
  // The two marker bytes are followed by a 2-byte length and a 1-byte precision, so height sits
  // big-endian at sof + 5 and 6 and width at sof + 7 and 8.
  jpeg[sof + 5] = static_cast<char>(height >> 8), jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8), jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

}  // namespace gallery::testing
