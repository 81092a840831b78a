#pragma once

#include <string>
#include <string_view>

namespace gallery::platform {

// Table-driven GBK (code page 936) <-> UTF-16 conversion. The tables are filled once per process
// from glibc iconv's "CP936", so the mapping is iconv's, but converting a page afterwards is a
// plain loop instead of an iconv call: pages are converted on every fetch and every pattern match.
//
// DecodeGbk never produces a surrogate unit, so its result is always valid UTF-16.
// A byte that starts no valid character, and a UTF-16 character that GBK cannot hold (a lone
// surrogate, or an astral character given as a surrogate pair), each become one "?".
[[nodiscard]] std::u16string DecodeGbk(std::string_view gbk);
[[nodiscard]] std::string EncodeGbk(std::u16string_view utf16);

// The number of bytes EncodeGbk(utf16) has, without making it.
[[nodiscard]] std::size_t EncodedGbkLength(std::u16string_view utf16);

}  // namespace gallery::platform
