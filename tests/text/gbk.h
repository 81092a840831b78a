#pragma once

#include <string_view>

#include "text/gbk_literal.h"

namespace gallery::testing {

// Test texts are written in UTF-8 and turned into the GBK bytes the program works on.
inline Text G(std::string_view utf8) { return GbkLiteral(utf8); }

}  // namespace gallery::testing
