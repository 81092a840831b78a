#pragma once

#include <string_view>

#include "text/text.h"

namespace gallery {

// The GBK Text of a UTF-8 literal, so that Chinese literals stay readable in the source while the
// program works on GBK: GbkLiteral("中") is the two bytes D6 D0. Characters GBK cannot hold
// become "?".
[[nodiscard]] Text GbkLiteral(std::string_view utf8);

}  // namespace gallery
