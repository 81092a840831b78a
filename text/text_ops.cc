/*
 * Implements the byte-positioned Text operations: searching, replacing and splitting find their
 * occurrences through CharScanner, while TextLeft, TextRight and TextMid cut raw bytes. Callers
 * pass 1-based positions, which StartOffset turns into 0-based offsets. TrimBothEnds and
 * RemoveAllSpaces walk whole characters with CharLength, so a 0x20 byte or an A1 A1 pair counts as
 * a space only where a character begins.
 */
#include "text/text_ops.h"

#include <algorithm>
#include <string>

#include "platform/ascii_case.h"
#include "text/char_scan.h"

namespace gallery {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

// The 0-based offset a 1-based optional start names; values below 1 count as the first byte.
std::size_t StartOffset(std::optional<int> start) {
  // Start 3 gives offset 2; nullopt, 0 and negative values all give 0.
  return start && *start > 1 ? static_cast<std::size_t>(*start - 1) : 0;
}

bool IsFullWidthSpace(std::string_view text, std::size_t pos) {
  // pos + 1 is checked first, so a lone A1 as the last byte is never read past the text.
  return pos + 1 < text.size() && text[pos] == '\xA1' && text[pos + 1] == '\xA1';
}

}  // namespace

int TextLength(const Text& text) { return text.size(); }

Text TextLeft(const Text& text, int n) {
  if (n <= 0) return Text();
  return Text(text.view().substr(0, static_cast<std::size_t>(n)));
}

Text TextRight(const Text& text, int n) {
  if (n <= 0) return Text();
  // n at or past the length returns text itself, so the subtraction below cannot underflow.
  if (n >= text.size()) return text;
  return Text(text.view().substr(text.view().size() - static_cast<std::size_t>(n)));
}

Text TextMid(const Text& text, int start, int n) {
  // substr clips n to the bytes left: start 5 and n 10 on "abcdef" take offset 4 and the two bytes
  // there.
  if (start < 1 || start > text.size() || n <= 0) return Text();
  return Text(text.view().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

int FindText(const Text& text, const Text& sub, std::optional<int> start, bool ignoreCase) {
  const std::size_t from = StartOffset(start);
  // Checked before the empty-sub case, so an empty sub with start past the end gives -1, not 1.
  if (from >= text.view().size()) return -1;
  // An empty sub yields 1 whatever start was.
  if (sub.empty()) return 1;
  CharScanner scanner(text.view(), sub.view(), ignoreCase);
  const std::size_t hit = scanner.Next(from);
  // hit is 0-based; adding 1 gives the 1-based position callers expect.
  return hit == kNpos ? -1 : static_cast<int>(hit) + 1;
}

Text ReplaceSubtext(const Text& text, const Text& sub, const Text& replacement,
                    std::optional<int> start, std::optional<int> count, bool caseSensitive) {
  const std::string_view in = text.view();
  const std::size_t from = StartOffset(start);
  // Each of these returns text unchanged; a count of 0 replaces nothing.
  if (in.empty() || sub.empty() || from >= in.size() || (count && *count == 0)) return text;
  // A negative count is unlimited, like a count left out.
  const bool limited = count && *count > 0;
  std::string out;
  out.reserve(in.size());
  // Bytes before start are copied as they are and never searched.
  out.append(in.substr(0, from));
  CharScanner scanner(in, sub.view(), !caseSensitive);
  std::size_t pos = from;
  for (int made = 0; !limited || made < *count; ++made) {
    const std::size_t hit = scanner.Next(pos);
    if (hit == kNpos) break;
    out.append(in.substr(pos, hit - pos)).append(replacement.view());
    // Resuming after the whole occurrence keeps hits from overlapping: "aaaa" with "aa" hits at
    // offsets 0 and 2 only.
    pos = hit + sub.view().size();
  }
  out.append(in.substr(std::min(pos, in.size())));
  return Text(std::move(out));
}

TextArray SplitText(const Text& text, std::optional<Text> separator, std::optional<int> maxCount) {
  TextArray pieces;
  // Empty text or a maxCount of 0 or less gives no pieces at all.
  if (text.empty() || (maxCount && *maxCount <= 0)) return pieces;
  const Text sep = separator.value_or(Text(","));
  // An empty separator leaves text as the only piece.
  if (sep.empty()) {
    pieces.Append(text);
    return pieces;
  }
  const std::string_view in = text.view();
  // full is checked before each hit and before the tail, so maxCount 2 over "a,b,c" gives "a" and
  // "b" and drops "c".
  const auto full = [&] { return maxCount && pieces.Count() >= *maxCount; };
  // The separator is always matched with exact letter case.
  CharScanner scanner(in, sep.view(), false);
  std::size_t pos = 0;
  while (!full()) {
    const std::size_t hit = scanner.Next(pos);
    if (hit == kNpos) break;
    pieces.Append(Text(in.substr(pos, hit - pos)));
    pos = hit + sep.view().size();
  }
  // Only a non-empty tail is added, which is why a trailing separator makes no empty last piece.
  if (pos < in.size() && !full()) pieces.Append(Text(in.substr(pos)));
  return pieces;
}

Text TrimBothEnds(const Text& text) {
  const std::string_view in = text.view();
  std::size_t pos = 0;
  // The leading run: step by characters while they are spaces.
  while (pos < in.size()) {
    if (in[pos] == ' ') {
      ++pos;
    } else if (IsFullWidthSpace(in, pos)) {
      pos += 2;
    } else {
      break;
    }
  }
  // Step through the rest, remembering where the last character that is not a space ends.
  std::size_t keepEnd = pos;
  for (std::size_t at = pos; at < in.size();) {
    // A lead byte as the very last byte has no partner: the loop stops before it, so keepEnd never
    // covers it.
    if (IsLeadByte(in[at]) && at + 1 >= in.size()) break;  // a partnerless lead byte is dropped
    const std::size_t len = CharLength(in, at);
    // keepEnd moves only past characters that are not spaces, so "a" followed by a space and an A1
    // A1 pair keeps just "a".
    if (!(in[at] == ' ' || IsFullWidthSpace(in, at))) keepEnd = at + len;
    at += len;
  }
  return Text(in.substr(pos, keepEnd - pos));
}

Text RemoveAllSpaces(const Text& text) {
  const std::string_view in = text.view();
  std::string out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size();) {
    // The same rule as in TrimBothEnds: a lone lead byte at the end is dropped.
    if (IsLeadByte(in[at]) && at + 1 >= in.size()) break;
    const std::size_t len = CharLength(in, at);
    if (!(in[at] == ' ' || IsFullWidthSpace(in, at))) out.append(in.substr(at, len));
    at += len;
  }
  return Text(std::move(out));
}

int CompareText(const Text& a, const Text& b, bool caseSensitive) {
  const std::string_view x = a.view();
  const std::string_view y = b.view();
  const std::size_t common = std::min(x.size(), y.size());
  // Up to the first difference both texts share one character grid; only a byte that is a
  // character by itself has its letter case folded, never the second byte of a character.
  bool secondByte = false;
  for (std::size_t i = 0; i < common; ++i) {
    const bool fold = !caseSensitive && !secondByte;
    const int cx = static_cast<unsigned char>(fold ? platform::AsciiLower(x[i]) : x[i]);
    const int cy = static_cast<unsigned char>(fold ? platform::AsciiLower(y[i]) : y[i]);
    if (cx != cy) return cx - cy;
    // The byte after a lead byte is a second byte and compares exactly; the byte after that starts
    // a character again. x alone decides this, since up to here its bytes match y's.
    secondByte = !secondByte && IsLeadByte(x[i]);
  }
  if (x.size() == y.size()) return 0;
  // Equal up to the shorter length: the shorter text, a prefix of the other, sorts first.
  return x.size() < y.size() ? -1 : 1;
}

}  // namespace gallery
