#pragma once

#include "text/text.h"

namespace gallery {

// The decimal form of value, "-" first when negative. ToText(-3) is "-3".
[[nodiscard]] Text ToText(int value);
// value under printf's "%.13g", with a three-digit exponent: ToText(1.0) is "1", ToText(1.04) is
// "1.04", ToText(1e13) is "1e+013", ToText(1.5e-5) is "1.5e-005". Library surface: the program
// never calls it, and it is defined in text/library/number_text.cc, which only the tests link. It
// is declared here, beside ToText(int), so that a double can never quietly become an int.
[[nodiscard]] Text ToText(double value);
// The bytes up to the first zero byte (all of them when there is none), unconverted.
[[nodiscard]] Text ToText(const Bytes& bytes);

// The bytes of text, without a terminator.
[[nodiscard]] Bytes ToBytes(const Text& text);

}  // namespace gallery
