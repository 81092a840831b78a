/*
 * GBK-aware Text helpers. FindTextReverse and ToLowerCase step by CharLength, so the second byte
 * of a two-byte character is never a match start or folded as a letter.
 */
#include "text/library/text_ops.h"

#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "text/char_scan.h"

namespace gallery {

Text CharFromCode(int code) { return Text(std::string(1, static_cast<char>(code & 0xFF))); }

Text BlankText(int n) {
  return n <= 0 ? Text() : Text(std::string(static_cast<std::size_t>(n), ' '));
}

int FindTextReverse(const Text& text, const Text& sub, std::optional<int> start, bool ignoreCase) {
  std::string_view region = text.view();
  // start is 1-based and excludes itself, so start 4 keeps 3 bytes. start <= 1 keeps nothing.
  if (start) region = *start <= 1 ? std::string_view() : region.substr(0, *start - 1);
  if (region.empty()) return -1;
  // An empty sub in a non-empty region gives 1.
  if (sub.empty()) return 1;
  CharScanner scanner(region, sub.view(), ignoreCase);
  int last = -1;
  for (std::size_t hit = scanner.Next(0); hit != std::string_view::npos;
       hit = scanner.Next(hit + CharLength(region, hit))) {
    last = static_cast<int>(hit) + 1;
  }
  return last;
}

Text ToLowerCase(const Text& text) {
  std::string out(text.view());
  for (std::size_t at = 0; at < out.size(); at += CharLength(out, at)) {
    out[at] = platform::AsciiLower(out[at]);
  }
  return Text(std::move(out));
}

}  // namespace gallery
