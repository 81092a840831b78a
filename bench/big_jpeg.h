#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tools/picture_encode.h"

namespace gallery::bench {

// A 4000 × 3000 photo-like JPEG: smooth gradients with soft waves of detail, at quality 90 about
// as large as a camera's picture. Made once per process.
inline const std::string& BigJpeg() {
  static const std::string bytes = [] {
    const int w = 4000, h = 3000;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
        p[0] = static_cast<unsigned char>(x * 255 / w);
        p[1] = static_cast<unsigned char>(y * 255 / h);
        p[2] = static_cast<unsigned char>(128 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0));
      }
    }
    return EncodeJpeg(pixels, w, h, 3, 90);
  }();
  return bytes;
}

}  // namespace gallery::bench
