#pragma once

// Library surface: Text operations that the program itself never calls, kept and tested for other
// callers in gallery_text_library, which only the tests link. The others are in text/text_ops.h.

#include "text/text.h"

namespace gallery {

// The one-byte Text of code (its low 8 bits); empty for 0. CharFromCode(65) is "A".
[[nodiscard]] Text CharFromCode(int code);
// n spaces; empty when n <= 0. BlankText(3) is "   ".
[[nodiscard]] Text BlankText(int n);

}  // namespace gallery
