#pragma once

#include <QImage>
#include <memory>

#include "app/pictures/picture_decoder.h"

namespace gallery {

// The decoded pixels as an image that shares them instead of copying: the image keeps the
// picture alive for as long as it (or a copy of it) exists. A null image for a null or empty
// picture. PictureImage(picture, 2.0) of a 368 × 288 picture paints as 184 × 144.
[[nodiscard]] QImage PictureImage(const std::shared_ptr<const DecodedPicture>& picture,
                                  double pixelRatio);

}  // namespace gallery
