#include "app/startup/message_quote.h"

#include <cstdint>
#include <cstdio>

namespace gallery {
namespace {

// The code point of the UTF-8 sequence at the start of `text` and its length in bytes, or a
// length of 0 when it is not a well-formed sequence (overlong forms and surrogates included).
struct Decoded {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
  if (length == 0 || lead >= 0xf8 || text.size() < length) return {};
  std::uint32_t codePoint = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return {};
    codePoint = (codePoint << 6) | (byte(i) & 0x3f);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10ffff ||
      (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
    return {};
  }
  return {codePoint, length};
}

// Characters a terminal acts on or that reorder the text around them.
bool MustEscape(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x200e || c == 0x200f || c == 0x2028 ||
         c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// A character as an escape: "\n", "\x1b" below 0x80, "\u009b" above (a byte that is not UTF-8
// is written "\xff" instead, so the two never look alike).
std::string Escape(std::uint32_t c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, c < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
  return buffer;
}

std::string EscapeByte(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(byte));
  return buffer;
}

// `text` escaped (quoting characters too when `quoting`), cut after `limit` characters with "…";
// `cut` says whether it was.
std::string EscapeText(std::string_view text, bool quoting, std::size_t limit, bool& cut) {
  std::string out;
  std::size_t shown = 0;
  cut = false;
  while (!text.empty()) {
    const Decoded d = DecodeUtf8(text);
    std::string piece;
    if (d.length == 0) {
      piece = EscapeByte(static_cast<unsigned char>(text[0]));
    } else if (MustEscape(d.codePoint)) {
      piece = Escape(d.codePoint);
    } else if (quoting && (d.codePoint == '\\' || d.codePoint == '"')) {
      piece = std::string("\\") + static_cast<char>(d.codePoint);
    }
    // An escape takes as many characters as it has bytes; a character kept takes one.
    const std::size_t width = piece.empty() ? 1 : piece.size();
    if (shown + width > limit) {
      cut = true;
      return out + "…";
    }
    if (piece.empty()) piece = text.substr(0, d.length);
    out += piece;
    shown += width;
    text.remove_prefix(d.length == 0 ? 1 : d.length);
  }
  return out;
}

}  // namespace

std::string EscapeForMessage(std::string_view value) {
  bool cut = false;
  return EscapeText(value, true, kMaxQuotedChars, cut);
}

std::string QuoteForMessage(std::string_view value) {
  bool cut = false;
  std::string escaped = EscapeText(value, true, kMaxQuotedChars, cut);
  if (!cut) return "\"" + escaped + "\"";
  escaped.resize(escaped.size() - std::string_view("…").size());
  return "\"" + escaped + "\"… (" + std::to_string(value.size()) + " bytes)";
}

std::string SafeMessageLine(std::string_view line) {
  bool cut = false;
  return EscapeText(line, false, kMaxMessageChars, cut);
}

}  // namespace gallery
