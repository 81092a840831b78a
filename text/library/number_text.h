#pragma once

// Library surface: number operations of the text library that the program itself never calls,
// kept and tested for other callers in gallery_text_library, which only the tests link.
// ToText(double) is defined here too, but declared in text/number_text.h beside ToText(int).

#include <initializer_list>

namespace gallery {

// The bitwise OR of all values. BitOr({1, 2, 8}) is 11.
[[nodiscard]] int BitOr(std::initializer_list<int> values);

}  // namespace gallery
