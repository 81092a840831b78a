#pragma once

// BMP pictures, read by Qt's reader: the only code in app/pictures that uses Qt.

#include <string_view>

#include "app/pictures/picture_decoder.h"

namespace gallery {

// The picture at full size, or an empty one with its fault: kTooLarge when the header claims
// more than kMaxPicturePixels (nothing is allocated then), kDamaged when Qt cannot read it.
[[nodiscard]] DecodedPicture ReadBmp(std::string_view bytes);

}  // namespace gallery
