// big_picture: writes one very large JPEG, for a benchmark of the program's memory.
//
//   big_picture FILE MEGABYTES
//
// writes FILE, a JPEG of fine grain over gradients at quality 100, sized to come to about
// MEGABYTES (10⁶ bytes) and never more than the program takes in one answer (64 MiB). Exit status
// 0 when it was written, 2 on a bad command line, 1 when the file could not be written.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picture_encode.h"

namespace {

// Grain that JPEG cannot squeeze: about 2 bytes a pixel at quality 100.
constexpr double kBytesPerPixel = 1.98;

std::string Picture(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  std::uint32_t state = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      state = state * 1664525u + 1013904223u;
      p[0] = static_cast<unsigned char>(x * 255 / width ^ (state >> 24));
      p[1] = static_cast<unsigned char>(y * 255 / height ^ (state >> 16));
      p[2] = static_cast<unsigned char>(state >> 8);
    }
  }
  return gallery::EncodeJpeg(pixels, width, height, 3, 100);
}

}  // namespace

int main(int argc, char** argv) {
  int megabytes = 0;
  if (argc != 3) return 2;
  const std::string_view size = argv[2];
  if (std::from_chars(size.data(), size.data() + size.size(), megabytes).ec != std::errc() ||
      megabytes < 1 || megabytes > 64) {
    return 2;
  }
  // A 4:3 picture of the pixels the size calls for.
  const double pixels = megabytes * 1e6 / kBytesPerPixel;
  const int width = static_cast<int>(std::sqrt(pixels * 4 / 3));
  std::string bytes = Picture(width, width * 3 / 4);
  if (bytes.size() > (64u << 20)) return 1;
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
