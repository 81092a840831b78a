#pragma once

#include <cstddef>

namespace gallery::platform {

// Pages are mostly ASCII markup. Widens the run of bytes below 0x80 at the start of in (up to the
// last 16-byte block) into out and returns its length. out must have room for n units; units past
// the run may be written, and the caller overwrites them.
[[nodiscard]] std::size_t WidenAsciiRun(const unsigned char* in, std::size_t n, char16_t* out);

}  // namespace gallery::platform
