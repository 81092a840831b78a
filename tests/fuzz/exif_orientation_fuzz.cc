// JPEG bytes from the network into the EXIF orientation reader, and the orientation it finds
// applied to a small picture.
#include <cstdint>
#include <string_view>

#include "app/pictures/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int orientation = gallery::ExifOrientation(bytes);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  gallery::DecodedPicture picture{2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 7)};
  const gallery::DecodedPicture turned = gallery::Oriented(picture, orientation);
  if (turned.rgba.size() != picture.rgba.size() ||
      turned.width != (gallery::OrientationSwapsSides(orientation) ? 3 : 2)) {
    __builtin_trap();
  }
  return 0;
}
