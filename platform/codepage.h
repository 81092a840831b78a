#pragma once

#include <string>
#include <string_view>

// Character-set conversions on glibc iconv. Text in this program is GBK (code page 936, iconv's
// "CP936"); the regular-expression engine works on UTF-16, the file system and Qt on UTF-8.

namespace gallery::platform {

// Converts input from charset `from` to charset `to` (iconv names). Bytes invalid in `from`, a
// truncated last character, and characters `to` cannot hold each become one "?" and the
// conversion goes on to the end. False, with output untouched, when iconv does not know either
// charset. When lossy is given it tells whether any "?" was put in.
[[nodiscard]] bool ConvertCharset(std::string_view input, const char* from, const char* to,
                                  std::string* output, bool* lossy = nullptr);

// GBK to UTF-16 in native order, and back; invalid or unmappable characters become "?".
// GbkToUtf16("\xD6\xD0") is u"中".
[[nodiscard]] std::u16string GbkToUtf16(std::string_view gbk);
[[nodiscard]] std::string Utf16ToGbk(std::u16string_view utf16);

// Converts input from charset `from` to UTF-16 in native order, lossy as ConvertCharset; false
// when iconv does not know `from`.
[[nodiscard]] bool ConvertToUtf16(std::string_view input, const char* from, std::u16string* output);

// GBK to UTF-8 and back, lossy as above.
[[nodiscard]] std::string GbkToUtf8(std::string_view gbk);
[[nodiscard]] std::string Utf8ToGbk(std::string_view utf8);
}  // namespace gallery::platform
