#pragma once

#include "text/text.h"

namespace gallery {

// "#引号" (GBK 23 D2 FD BA C5): written in a marker or pattern, it stands for one '"', so callers
// can write quotes without escaping them.
[[nodiscard]] const Text& QuoteMarker();

}  // namespace gallery
