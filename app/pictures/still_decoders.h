#pragma once

// The decoders of still pictures behind DecodePicture, one a format, each for bytes that sniff
// as its format. Each decodes at the box's size where its library can, and gives its result
// fitted to fitWidth × fitHeight (0 for either: full size) and upright, in sRGB; an empty one
// carries its fault. Here for DecodePicture and the fuzz targets; the window calls DecodePicture.

#include <string_view>

#include "app/pictures/picture_decoder.h"

namespace gallery {

[[nodiscard]] DecodedPicture DecodeJpeg(std::string_view bytes, int fitWidth, int fitHeight);
[[nodiscard]] DecodedPicture DecodePng(std::string_view bytes, int fitWidth, int fitHeight);
[[nodiscard]] DecodedPicture DecodeWebp(std::string_view bytes, int fitWidth, int fitHeight);
[[nodiscard]] DecodedPicture DecodeAvif(std::string_view bytes, int fitWidth, int fitHeight);
// BMP through Qt's reader (app/pictures/bmp_reader.h), fitted.
[[nodiscard]] DecodedPicture DecodeBmp(std::string_view bytes, int fitWidth, int fitHeight);

// An empty picture that says why.
[[nodiscard]] inline DecodedPicture PictureFailure(PictureFault fault) {
  DecodedPicture picture;
  picture.fault = fault;
  return picture;
}

}  // namespace gallery
