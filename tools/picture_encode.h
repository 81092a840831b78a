#pragma once

// Encoding pixels as JPEG (libjpeg), PNG (libpng) or GIF (giflib) in memory, for the demo site's
// pictures and for test and benchmark fixtures.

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

// An animated GIF, width × height, whose `frames` frames each show a red band a step further
// across a grey gradient, every one `delayCs` hundredths of a second. It plays `plays` times, 0
// for ever (1 writes no loop extension; n > 1 a loop count of n - 1, as browsers count it). Empty
// when giflib fails.
[[nodiscard]] std::string EncodeAnimatedGif(int width, int height, int frames, int delayCs,
                                            int plays = 0);

}  // namespace gallery
