#pragma once

// The EXIF orientation of a JPEG, and turning decoded pixels upright by it, as browsers and image
// viewers show such pictures. No Qt here. The bytes are only read: what is saved stays as it came.

#include <string_view>

#include "app/pictures/picture_decoder.h"

namespace gallery {

// The orientation (1 … 8) that the first APP1 "Exif\0\0" segment of a JPEG gives in its IFD0 tag
// 0x0112, in either byte order. 1 (upright) when the bytes are no JPEG, there is no such segment
// before the image data, or anything about it is cut short, out of range or not a SHORT 1 … 8.
// Only IFD0 is read and no link is followed, so no input can make it loop; it reads nothing
// outside `jpeg`. ExifOrientation(bytes of a phone photo taken upright) is often 6.
[[nodiscard]] int ExifOrientation(std::string_view jpeg);

// The orientation (1 … 8) in the IFD0 of a TIFF structure ("II*\0" or "MM\0*" and on), as the
// EXIF chunks of WebP and PNG hold it; 1 when it has none, by the same rules as ExifOrientation.
[[nodiscard]] int TiffOrientation(std::string_view tiff);

// Whether an orientation turns the picture a quarter (5 … 8): its width and height swap.
[[nodiscard]] bool OrientationSwapsSides(int orientation);

// The picture as it is meant to be seen when stored with that EXIF orientation: 2 mirrored left
// to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored across the main diagonal,
// 6 turned a quarter clockwise, 7 mirrored across the other diagonal, 8 turned a quarter
// anticlockwise. Any other value gives it back unchanged.
// Oriented(2 × 3 picture, 6) is 3 × 2, its bottom left pixel now at the top left.
[[nodiscard]] DecodedPicture Oriented(DecodedPicture picture, int orientation);

}  // namespace gallery
