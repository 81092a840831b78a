#pragma once

#include <cstddef>

namespace gallery::platform {

// Pages are mostly ASCII markup. Widens bytes below 0x80 from the start of in into out, in whole
// blocks of 16 bytes (8 without SSE2), and returns how many it widened: never more than the run
// of such bytes, and fewer when the run ends in a partial block, which the caller takes on byte by
// byte. out must have room for n units; units past the returned count may be written, and the
// caller overwrites them. Over 20 ASCII bytes and then "\xD6\xD0" it returns 16.
[[nodiscard]] std::size_t WidenAsciiRun(const unsigned char* in, std::size_t n, char16_t* out);

}  // namespace gallery::platform
