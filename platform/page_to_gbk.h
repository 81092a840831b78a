#pragma once

#include <string>
#include <string_view>

// Whole pages turned into the GBK Text the program works on, piece by piece through a small buffer.
// A page is converted on every fetch; converting it in one go took two more page-sized buffers,
// and whenever the allocator had handed that memory back to the system, touching fresh pages cost
// more than the conversion itself.
//
// A character GBK cannot hold (Korean, accented Greek, an emoji) becomes its UTF-8 bytes
// percent-encoded: "한" is "%ED%95%9C". That is how an address carries it, so an album id or a
// picture source that holds one still names the right page (the page fetcher sends an address as
// UTF-8, where "%ED%95%9C" and "한" are one path), and two such ids stay two. It shows as written
// ("%ED%95%9C%EA%B5%AD" for 한국): odd to read, but never another character and never a "?",
// which an address would read as the start of its query. Bytes that are no character still
// become "?".

namespace gallery::platform {

// A UTF-16 page as GBK: each character GBK holds as GBK, each other one percent-encoded as above.
// Utf16PageToGbk(u"a中한") is "a\xD6\xD0%ED%95%9C".
[[nodiscard]] std::string Utf16PageToGbk(std::u16string_view units);

// A UTF-8 page as GBK: exactly Utf16PageToGbk(DecodeUtf8(utf8)), so bad input becomes "?",
// except that a leading byte-order mark is dropped. Utf8PageToGbk("a中") is "a\xD6\xD0".
[[nodiscard]] std::string Utf8PageToGbk(std::string_view utf8);

// A GBK page read as GBK and written again: its own bytes, except that each byte that starts no
// character becomes "?". Every well-formed pair, user-defined areas included, comes back as it was.
[[nodiscard]] std::string GbkPageToGbk(std::string_view gbk);

}  // namespace gallery::platform
