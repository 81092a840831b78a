#pragma once

#include "app/pictures/picture_decoder.h"

namespace gallery {

// The picture shrunk, aspect ratio kept, to the largest size that fits fitWidth × fitHeight, each
// pixel the average of the source pixels it covers (a box filter, as good as a smooth scale for
// shrinking). A picture that fits already comes back unchanged; so does any picture when a fit
// side is 0 or less. Decoding on a worker ends with this, so the window paints pixels 1:1.
// FitPicture(500 × 375 picture, 184, 144) is 184 × 138.
[[nodiscard]] DecodedPicture FitPicture(DecodedPicture picture, int fitWidth, int fitHeight);

}  // namespace gallery
