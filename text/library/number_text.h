#pragma once

// Library surface: number operations of the text library that the program itself never calls,
// kept and tested for other callers in gallery_text_library, which only the tests link.
// ToText(double) is defined here too, but declared in text/number_text.h beside ToText(int).

#include <initializer_list>

#include "text/text.h"

namespace gallery {

// The bitwise OR of all values. BitOr({1, 2, 8}) is 11.
[[nodiscard]] int BitOr(std::initializer_list<int> values);

// The integer text begins with: full-width ASCII forms (A3 A1 … A3 FE, and the full-width space
// A1 A1) are read as their one-byte forms, then white space, an optional sign and decimal digits
// are read as strtol would, without a range check: overflow wraps modulo 2^32.
// ToInteger(" 12ab") is 12; ToInteger("８０") is 80; ToInteger("ab") is 0.
[[nodiscard]] int ToInteger(const Text& text);

}  // namespace gallery
