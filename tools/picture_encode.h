#pragma once

// Encoding pixels as JPEG (libjpeg) or PNG (libpng) in memory, for the demo site's pictures and
// for test and benchmark fixtures.

#include <string>
#include <vector>

namespace gallery {

// pixels: width × height × components bytes, rows top to bottom. components is 1 (grey), 3 (RGB)
// or 4 (CMYK, written as given; Adobe's convention stores it inverted).
// progressive writes libjpeg's standard progressive scan sequence.
[[nodiscard]] std::string EncodeJpeg(const std::vector<unsigned char>& pixels, int width,
                                     int height, int components, int quality,
                                     bool progressive = false);

// pixels: width × height × components bytes, components 3 (RGB) or 4 (RGBA).
[[nodiscard]] std::string EncodePng(const std::vector<unsigned char>& pixels, int width, int height,
                                    int components);

}  // namespace gallery
