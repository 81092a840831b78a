/*
 * Wraps a decoded picture's RGBA bytes in a QImage without copying them. The image's cleanup
 * callback deletes a heap copy of the shared_ptr, and that releases the picture.
 */
#include "app/window/picture_image.h"

namespace gallery {

QImage PictureImage(const std::shared_ptr<const DecodedPicture>& picture, double pixelRatio) {
  if (!picture || picture->empty()) return QImage();
  auto* owner = new std::shared_ptr<const DecodedPicture>(picture);
  // The stride is width × 4 because each pixel takes four bytes and rows have no padding.
  QImage image(
      picture->rgba.data(), picture->width, picture->height, picture->width * 4,
      QImage::Format_RGBA8888,
      [](void* held) { delete static_cast<std::shared_ptr<const DecodedPicture>*>(held); }, owner);
  image.setDevicePixelRatio(pixelRatio);
  return image;
}

}  // namespace gallery
