#pragma once

#include <string>
#include <string_view>

namespace gallery::platform {

// UTF-8 to UTF-16 (native order) in one pass, for pages, which are mostly UTF-8 when not GBK;
// iconv goes through UCS-4 and is several times slower. Bad input becomes "?" exactly as
// ConvertCharset makes it: a sequence of valid shape but forbidden value (overlong, surrogate,
// beyond U+10FFFF) is one "?", a byte that starts no valid shape is one "?", and a sequence cut
// off by the end of the input is one last "?". lossy (when given) tells whether any was put in.
[[nodiscard]] std::u16string DecodeUtf8(std::string_view utf8, bool* lossy = nullptr);

// The same into out, which has room for utf8.size() units; the number of units written.
std::size_t DecodeUtf8Into(std::string_view utf8, char16_t* out, bool* lossy = nullptr);

}  // namespace gallery::platform
