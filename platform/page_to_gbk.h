#pragma once

#include <string>
#include <string_view>

// Whole pages turned into the GBK Text the program works on, piece by piece through a small buffer.
// A page is converted on every fetch; converting it in one go took two more page-sized buffers,
// and whenever the allocator had handed that memory back to the system, touching fresh pages cost
// more than the conversion itself.

namespace gallery::platform {

// A UTF-8 page as GBK: exactly Utf16ToGbk(DecodeUtf8(utf8)), so bad input and characters GBK
// cannot hold become "?", except that a leading byte-order mark is dropped.
// Utf8PageToGbk("a中") is "a\xD6\xD0".
[[nodiscard]] std::string Utf8PageToGbk(std::string_view utf8);

// A GBK page read as GBK and written again: its own bytes, except that each byte that starts no
// character becomes "?". Every well-formed pair, user-defined areas included, comes back as it was.
[[nodiscard]] std::string GbkPageToGbk(std::string_view gbk);

}  // namespace gallery::platform
