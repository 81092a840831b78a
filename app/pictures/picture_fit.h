#pragma once

#include "app/pictures/picture_decoder.h"

namespace gallery {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size FitPicture gives a width × height picture: the largest that fits fitWidth × fitHeight
// with the aspect ratio kept, or the picture's own when it fits already or a fit side is 0 or
// less. For decoders that can shrink while they decode. FittedSize(500, 375, 184, 144) is 184 ×
// 138.
[[nodiscard]] PictureSize FittedSize(int width, int height, int fitWidth, int fitHeight);

// The picture shrunk, aspect ratio kept, to the largest size that fits fitWidth × fitHeight, each
// pixel the average of the source pixels it covers (a box filter, as good as a smooth scale for
// shrinking). A picture that fits already comes back unchanged; so does any picture when a fit
// side is 0 or less. Decoding on a worker ends with this, so the window paints pixels 1:1.
// FitPicture(500 × 375 picture, 184, 144) is 184 × 138.
[[nodiscard]] DecodedPicture FitPicture(DecodedPicture picture, int fitWidth, int fitHeight);

// FitPicture of width × height pixels that stay where they are: an animation's canvas, fitted
// for each frame without a copy of it first.
[[nodiscard]] DecodedPicture FittedCopy(const std::vector<std::uint8_t>& rgba, int width,
                                        int height, int fitWidth, int fitHeight);

}  // namespace gallery
