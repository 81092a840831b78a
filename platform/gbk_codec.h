#pragma once

#include <string>
#include <string_view>

namespace gallery::platform {

// Table-driven GBK (code page 936) <-> UTF-16 conversion. The tables are filled once per process
// from glibc iconv's "CP936", so the mapping is iconv's, but converting a page afterwards is a
// plain loop instead of an iconv call: pages are converted on every fetch and every pattern match.
//
// Every well-formed pair (lead 81-FE, trail 40-7E or 80-FE) is one character both ways, and no
// two codes stand for the same character, so byte positions survive the way through UTF-16. The
// pairs iconv leaves unmapped become private-use characters: the user-defined areas where Windows
// puts them (AAA1 is U+E000, F8A1 U+E234, A140 U+E4C6), any other on a free one.
//
// DecodeGbk never produces a surrogate unit, so its result is always valid UTF-16.
// A byte that starts no valid character becomes one `invalid` unit; a UTF-16 character that GBK
// cannot hold (a lone surrogate, or an astral character given as a surrogate pair) becomes one "?".
[[nodiscard]] std::u16string DecodeGbk(std::string_view gbk, char16_t invalid = u'?');
[[nodiscard]] std::string EncodeGbk(std::u16string_view utf16);

// The same into out, which has room for gbk.size() units (utf16.size() * 2 bytes); the number of
// units (bytes) written.
std::size_t DecodeGbkInto(std::string_view gbk, char16_t* out, char16_t invalid = u'?');
std::size_t EncodeGbkInto(std::u16string_view utf16, char* out);

// Whether GBK holds the character of this UTF-16 unit (a surrogate never: GBK has no character
// beyond U+FFFF). GbkHolds(u'中') is true, GbkHolds(u'한') false.
[[nodiscard]] bool GbkHolds(char16_t unit);
// Encodes the units at the start of utf16 that GBK holds, in one pass, stopping before the first
// it does not hold; returns the bytes written to out (room for two a unit) and sets *used to the
// units taken. Of u"a中한b", it writes "a\xD6\xD0" and takes 2 units.
std::size_t EncodeHeldGbkInto(std::u16string_view utf16, char* out, std::size_t* used);

// The number of bytes EncodeGbk(utf16) has, without making it.
[[nodiscard]] std::size_t EncodedGbkLength(std::u16string_view utf16);

}  // namespace gallery::platform
