#pragma once

// The one letter-case fold of the program for names and markers: A-Z to a-z and nothing else,
// whatever the process locale says (with std::tolower or strncasecmp in a Turkish locale "I"
// would not become "i", and header names, charset labels and cookie names would stop matching).
// Bytes from 0x80 up are left as they are. It sits at the lowest layer so that every folder folds
// the same way.

#include <algorithm>
#include <string>
#include <string_view>

namespace gallery::platform {

// c with A-Z folded to a-z: AsciiLower('I') is 'i' in every locale; AsciiLower('\xC4') is '\xC4'.
[[nodiscard]] constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Every byte of text through AsciiLower. For names made of single bytes (header names, plugin
// keys, host names): in GBK text the second byte of a two-byte character may be a letter, so
// GBK text is folded with ToLowerCase (text/library/text_ops.h) instead.
// AsciiLowerCase("Set-Cookie") is "set-cookie".
[[nodiscard]] inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// True when text begins with prefix, byte by byte through AsciiLower.
// AsciiStartsWithIgnoringCase("Content-Length: 5", "content-length:") is true.
[[nodiscard]] constexpr bool AsciiStartsWithIgnoringCase(std::string_view text,
                                                         std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

// True when a and b are equal byte by byte through AsciiLower.
// AsciiEqualsIgnoringCase("GBK", "gbk") is true; AsciiEqualsIgnoringCase("\xC1", "\xE1") is false.
[[nodiscard]] constexpr bool AsciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiStartsWithIgnoringCase(a, b);
}

}  // namespace gallery::platform
