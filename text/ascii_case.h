#pragma once

// The one letter-case fold of the program for names and markers: A-Z to a-z and nothing else,
// whatever the process locale says (with std::tolower in a Turkish locale "I" would not become
// "i", and header names, charset labels and cookie names would stop matching). Bytes from 0x80 up
// are left as they are.

#include <string>
#include <string_view>

namespace gallery {

// c with A-Z folded to a-z: AsciiLower('I') is 'i' in every locale; AsciiLower('\xC4') is '\xC4'.
[[nodiscard]] constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Every byte of text through AsciiLower. For names made of single bytes (header names, plugin
// keys): in GBK text the second byte of a two-byte character may be a letter, so folding GBK
// text goes through ToLowerCase (text/text_ops.h) instead. AsciiLowerCase("Set-Cookie") is
// "set-cookie".
[[nodiscard]] inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace gallery
