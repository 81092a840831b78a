#pragma once

// Embedded ICC colour profiles, applied as browsers apply them.

#include <string_view>

#include "app/pictures/picture_decoder.h"

namespace gallery {

// Converts picture's pixels from the colour space iccProfile describes (an RGB or grey profile)
// to sRGB in place, alpha untouched. An empty profile, one lcms2 cannot read, or one of another
// colour space leaves the pixels as they are.
void ConvertToSrgb(std::string_view iccProfile, DecodedPicture& picture);

}  // namespace gallery
