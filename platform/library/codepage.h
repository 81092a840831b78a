#pragma once

// Library surface: exact character-set conversions that the program itself never calls, kept and
// tested for other callers in gallery_platform_library, which only the tests link. The program
// converts with platform/codepage.h.

#include <string>
#include <string_view>

namespace gallery::platform {

// GBK to UTF-8 and back for names that must not change meaning (file paths): false when any
// character could not be converted exactly. Utf8ToGbkExact("/home/桌面/", &gbk) is true.
[[nodiscard]] bool GbkToUtf8Exact(std::string_view gbk, std::string* utf8);
[[nodiscard]] bool Utf8ToGbkExact(std::string_view utf8, std::string* gbk);

}  // namespace gallery::platform
