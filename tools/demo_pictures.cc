#include "tools/demo_pictures.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace gallery {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 140;

struct Rgb {
  unsigned char r, g, b;
};

Rgb Hue(int degrees, int light) {
  const int h = ((degrees % 360) + 360) % 360;
  const int x = (h % 60) * 255 / 60;
  int r, g, b;
  switch (h / 60) {
    case 0:
      r = 255, g = x, b = 0;
      break;
    case 1:
      r = 255 - x, g = 255, b = 0;
      break;
    case 2:
      r = 0, g = 255, b = x;
      break;
    case 3:
      r = 0, g = 255 - x, b = 255;
      break;
    case 4:
      r = x, g = 0, b = 255;
      break;
    default:
      r = 255, g = 0, b = 255 - x;
      break;
  }
  const auto mix = [light](int c) {
    return static_cast<unsigned char>((c * (100 - light) + 255 * light) / 100);
  };
  return {mix(r), mix(g), mix(b)};
}

// RGB pixels, rows top to bottom.
std::vector<unsigned char> Draw(int album, int number) {
  const Rgb background = Hue(album * 47 + number * 23, 55);
  const Rgb face = Hue(album * 47 + number * 23 + 180, 10);
  const Rgb band = Hue(number * 97, 0);
  const int cx = kWidth / 2;
  const int cy = kHeight / 2 + 5;
  const int radius = 35 + (number * 7) % 20;
  const int bandY = (number * 13) % (kHeight - 12);
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int dx = x - cx, dy = y - cy;
      Rgb c = background;
      if (dx * dx + dy * dy < radius * radius) c = face;
      if (y >= bandY && y < bandY + 10) c = band;
      // Eyes, so it reads as a face.
      if ((x - cx + 14) * (x - cx + 14) + (y - cy + 10) * (y - cy + 10) < 30 ||
          (x - cx - 14) * (x - cx - 14) + (y - cy + 10) * (y - cy + 10) < 30) {
        c = {20, 20, 20};
      }
      unsigned char* p = &pixels[(y * kWidth + x) * 3];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  }
  return pixels;
}

}  // namespace

std::string DemoJpeg(int album, int number) {
  const std::vector<unsigned char> pixels = Draw(album, number);
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 88, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row[1] = {const_cast<unsigned char*>(&pixels[info.next_scanline * kWidth * 3])};
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

std::string DemoPng(int album, int number) {
  const std::vector<unsigned char> pixels = Draw(album, number);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

}  // namespace gallery
