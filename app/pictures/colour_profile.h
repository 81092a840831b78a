#pragma once

// Embedded ICC colour profiles, applied as browsers apply them.

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/pictures/picture_decoder.h"

namespace gallery {

// Converts picture's pixels from the colour space iccProfile describes (an RGB or grey profile)
// to sRGB in place, alpha untouched. An empty profile, one lcms2 cannot read, or one of another
// colour space leaves the pixels as they are.
void ConvertToSrgb(std::string_view iccProfile, DecodedPicture& picture);

// Rows of CMYK samples to sRGB through the CMYK profile a print-made JPEG carries, as browsers
// show them; without a usable profile the caller converts naively.
class CmykToSrgb {
 public:
  // inverted: samples stored as 255 minus the ink, as Adobe's JPEGs store them.
  CmykToSrgb(std::string_view iccProfile, bool inverted);

  bool Usable() const { return transform_ != nullptr; }
  // width CMYK samples to width opaque RGBA pixels.
  void ConvertRow(const std::uint8_t* cmyk, int width, std::uint8_t* rgba) const;

 private:
  std::shared_ptr<void> transform_;
};

}  // namespace gallery
