/*
 * Converts UTF-8 to UTF-16 in one pass: WidenAsciiRun copies ASCII runs, and each other sequence
 * is sized by its lead byte, shape-checked, decoded and range-checked. Malformed input becomes '?'
 * and sets lossy.
 */
#include "platform/utf8_decode.h"

#include "platform/ascii_widen.h"

namespace gallery::platform {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t DecodeUtf8Into(std::string_view utf8, char16_t* out, bool* lossy) {
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  char16_t* o = out;
  bool replaced = false;
  for (std::size_t i = 0; i < n;) {
    const std::size_t ascii = WidenAsciiRun(in + i, n - i, o);
    i += ascii;
    o += ascii;
    if (i >= n) break;
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      *o++ = lead;
      ++i;
      continue;
    }
    // A stray continuation byte gets length 1 and fails the shape check, as do leads from 0xF8 up.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > 1 && lead < 0xF8 && i + length > n) {  // cut off by the end of the input
      std::size_t k = i + 1;
      while (k < n && IsContinuation(in[k])) ++k;
      // Only continuation bytes up to the end: the whole tail is one '?'. Otherwise just the lead
      // is replaced below.
      if (k == n) {
        *o++ = u'?';
        replaced = true;
        break;
      }
    }
    bool shaped = length > 1 && lead < 0xF8 && i + length <= n;
    for (std::size_t k = 1; shaped && k < length; ++k) shaped = IsContinuation(in[i + k]);
    if (!shaped) {
      *o++ = u'?';
      replaced = true;
      ++i;
      continue;
    }
    // E4 B8 AD: 0xE4 & 0x0F is 4, then 0x138, then U+4E2D.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (in[i + k] & 0x3F);
    // Rejects overlong forms: C0 80 decodes to 0, below 0x80.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        code >= kSmallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
      *o++ = u'?';
      replaced = true;
    } else if (code < 0x10000) {
      *o++ = static_cast<char16_t>(code);
    } else {
      // U+1F600 leaves 0xF600, giving D83D then DE00.
      code -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    i += length;
  }
  if (lossy) *lossy = replaced;
  return static_cast<std::size_t>(o - out);
}

std::u16string DecodeUtf8(std::string_view utf8, bool* lossy) {
  std::u16string out(utf8.size(), u'\0');  // never more units than bytes
  out.resize(DecodeUtf8Into(utf8, out.data(), lossy));
  return out;
}

}  // namespace gallery::platform
