#include "text/library/number_text.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/char_scan.h"
#include "text/number_text.h"

namespace gallery {

Text ToText(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.13g", value);
  std::string out(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  // glibc writes at least two exponent digits; this number form always has three.
  const std::size_t e = out.find('e');
  if (e != std::string::npos && e + 2 < out.size()) {
    const std::size_t digits = out.size() - (e + 2);
    if (digits < 3) out.insert(e + 2, 3 - digits, '0');
  }
  return Text(std::move(out));
}

namespace {

// Full-width ASCII forms (A3 A1 … A3 FE) and the full-width space become their one-byte forms.
std::string NarrowFullWidth(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size();) {
    const std::size_t len = CharLength(in, at);
    const auto second = len == 2 ? static_cast<unsigned char>(in[at + 1]) : 0;
    if (len == 2 && in[at] == '\xA3' && second >= 0xA1 && second <= 0xFE) {
      out.push_back(static_cast<char>(second - 0x80));
    } else if (len == 2 && in[at] == '\xA1' && second == 0xA1) {
      out.push_back(' ');
    } else {
      out.append(in.substr(at, len));
    }
    at += len;
  }
  return out;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int ToInteger(const Text& text) {
  const std::string s = NarrowFullWidth(text.view());
  std::size_t at = 0;
  while (at < s.size() && IsCSpace(s[at])) ++at;
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
  std::uint32_t value = 0;  // unsigned, so overflow wraps instead of being undefined
  for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) {
    value = value * 10u + static_cast<std::uint32_t>(s[at] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

int BitOr(std::initializer_list<int> values) {
  int result = 0;
  for (int v : values) result |= v;
  return result;
}

}  // namespace gallery
