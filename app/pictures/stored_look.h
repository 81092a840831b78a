#pragma once

// How a picture's bytes ask to be shown, read from their headers: in the colours of an ICC
// profile, and turned. The still decoders apply it to their picture; the animation readers to
// every frame.

#include <string>
#include <string_view>

#include "app/pictures/picture_format.h"

namespace gallery {

struct StoredLook {
  std::string iccProfile;  // empty: sRGB
  int orientation = 1;     // EXIF's 1 to 8
  int mirror = 1;          // an EXIF orientation applied after the first (AVIF's imir)

  [[nodiscard]] bool plain() const { return iccProfile.empty() && orientation == 1 && mirror == 1; }
};

// Of an animation's bytes: a PNG's iCCP and eXIf chunks, a WebP's ICCP and EXIF chunks, an AVIF's
// colr, irot and imir boxes. Plain for a GIF and for bytes that cannot be read.
[[nodiscard]] StoredLook LookOf(PictureFormat format, std::string_view bytes);

[[nodiscard]] StoredLook PngLook(std::string_view bytes);
[[nodiscard]] StoredLook WebpLook(std::string_view bytes);
[[nodiscard]] StoredLook AvifLook(std::string_view bytes);

}  // namespace gallery
