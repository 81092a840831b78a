// album_pictures: writes the pictures of a benchmark album set, for a web server to serve.
//
//   album_pictures DIR avatars|photos FIRST_ALBUM COUNT
//
// writes DIR/A-N.jpg for albums A = FIRST_ALBUM … FIRST_ALBUM + COUNT - 1 and N = 1 … 18, each
// picture its own. "avatars" are the demo site's pictures (320 × 280, a flat face on a flat
// background, a few KB each), "photos" 1280 × 960 pictures with gradients, waves and fine grain
// at quality 85 (a few hundred KB each, as a camera's picture scaled down for the web). Exit
// status 0 when all were written, 2 on a bad command line, 1 when a file could not be written.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demo_pictures.h"
#include "tools/picture_encode.h"

namespace gallery::bench {
namespace {

constexpr int kPicturesPerAlbum = 18;
constexpr int kPhotoWidth = 1280;
constexpr int kPhotoHeight = 960;
constexpr int kPhotoQuality = 85;

// A photo-like picture: colour gradients and soft waves that depend on the album and number, with
// grain from a fixed pseudo-random sequence, since grain is what makes a photo's JPEG large.
std::string PhotoJpeg(int album, int number) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kPhotoWidth) * kPhotoHeight * 3);
  std::uint32_t grain = static_cast<std::uint32_t>(album * 7919 + number * 104729);
  const double phase = album * 0.37 + number * 1.13;
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kPhotoWidth + x) * 3];
      const double wave = 60 * std::sin(x / 37.0 + phase) * std::cos(y / 53.0 - phase);
      const double base[3] = {x * 200.0 / kPhotoWidth, y * 200.0 / kPhotoHeight,
                              100.0 + (number * 29) % 100};
      for (int c = 0; c < 3; ++c) {
        grain = grain * 1664525u + 1013904223u;  // Numerical Recipes' LCG
        const double value = base[c] + wave * (c == 2 ? -1 : 1) + static_cast<int>(grain >> 28) * 2;
        p[c] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
      }
    }
  }
  return EncodeJpeg(pixels, kPhotoWidth, kPhotoHeight, 3, kPhotoQuality);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool ParseCount(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace
}  // namespace gallery::bench

int main(int argc, char** argv) {
  using namespace gallery::bench;
  int first = 0, count = 0;
  const std::string kind = argc == 5 ? argv[2] : "";
  if ((kind != "avatars" && kind != "photos") || !ParseCount(argv[3], first) ||
      !ParseCount(argv[4], count)) {
    std::fprintf(stderr, "usage: album_pictures DIR avatars|photos FIRST_ALBUM COUNT\n");
    return 2;
  }
  for (int album = first; album < first + count; ++album) {
    for (int n = 1; n <= kPicturesPerAlbum; ++n) {
      const std::string path =
          std::string(argv[1]) + "/" + std::to_string(album) + "-" + std::to_string(n) + ".jpg";
      const std::string bytes =
          kind == "photos" ? PhotoJpeg(album, n) : gallery::DemoJpeg(album, n);
      if (!WriteFile(path, bytes)) {
        std::fprintf(stderr, "album_pictures: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
