#pragma once

// Library surface: Text operations that the program itself never calls, kept and tested for other
// callers in gallery_text_library, which only the tests link. The others are in text/text_ops.h.

#include <optional>

#include "text/text.h"

namespace gallery {

// The one-byte Text of code (its low 8 bits); empty for 0. CharFromCode(65) is "A".
[[nodiscard]] Text CharFromCode(int code);
// n spaces; empty when n <= 0. BlankText(3) is "   ".
[[nodiscard]] Text BlankText(int n);
// The 1-based position of the last sub lying wholly within the first start - 1 bytes (all of
// text when start is left out), or -1. FindTextReverse("a.b.c", ".", 4) is 2.
[[nodiscard]] int FindTextReverse(const Text& text, const Text& sub, std::optional<int> start = {},
                                  bool ignoreCase = false);
// text with the single-byte letters A-Z made lower case; two-byte characters stay as they are.
// ToLowerCase("Set-Cookie: ABC中") is "set-cookie: abc中".
[[nodiscard]] Text ToLowerCase(const Text& text);

}  // namespace gallery
