// The text operations against plain reference versions written from their definitions: both
// must give the same answers on any text.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "text/library/number_text.h"
#include "text/library/text_ops.h"
#include "text/text_ops.h"

namespace {

using gallery::Text;

// Moves two bytes over a byte of 0x80 or above when another byte follows, so the reference scans
// go character by character and never start a match on a trail byte; a high byte at the very end
// counts alone.
std::size_t Step(const std::string& s, std::size_t i) {
  return static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size() ? 2 : 1;
}

// The start is 1-based, and any value below 2 starts at the first byte; the result is 1-based, or
// -1 when nothing is found. For example, "abcabc", "c" and start 4 begin at index 3 and match at
// index 5, giving 6.
int RefFind(const std::string& s, const std::string& sub, int start) {
  const std::size_t from = start > 1 ? start - 1 : 0;
  // A start past the end gives -1 even for an empty sub, which otherwise is found at 1.
  if (from >= s.size()) return -1;
  if (sub.empty()) return 1;
  for (std::size_t i = from; i < s.size() && s.size() - i >= sub.size(); i += Step(s, i)) {
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<int>(i) + 1;
  }
  return -1;
}

// Replaces every match from left to right without overlap, on character boundaries; an empty text
// or sub returns the text unchanged.
std::string RefReplace(const std::string& s, const std::string& sub, const std::string& with) {
  if (s.empty() || sub.empty()) return s;
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.size() - i >= sub.size() && s.compare(i, sub.size(), sub) == 0) {
      out += with;
      i += sub.size();
    } else {
      const std::size_t n = Step(s, i);
      out += s.substr(i, n);
      i += n;
    }
  }
  return out;
}

// An empty text gives no pieces, and an empty separator gives the whole text. A leading or doubled
// separator yields an empty piece, but a trailing one does not: "a;;b" gives "a", "", "b", while
// "a;" gives only "a".
std::vector<Text> RefSplit(const std::string& s, const std::string& sep) {
  std::vector<Text> pieces;
  if (s.empty()) return pieces;
  if (sep.empty()) return {Text(s)};
  std::size_t begin = 0, i = 0;
  while (i < s.size()) {
    if (s.size() - i >= sep.size() && s.compare(i, sep.size(), sep) == 0) {
      pieces.emplace_back(s.substr(begin, i - begin));
      i += sep.size();
      begin = i;
    } else {
      i += Step(s, i);
    }
  }
  if (begin < s.size()) pieces.emplace_back(s.substr(begin));
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  // Byte % 40 - 4 spans -4 to 35, which covers starts below 1 as well as starts past short texts.
  const int start = input.Byte() % 40 - 4;
  const std::string sub = Text(input.Piece()).str();
  const std::string with = Text(input.Piece()).str();
  const std::string text = Text(input.Rest()).str();
  const Text t(text), s(sub), w(with);
  if (FindText(t, s, start) != RefFind(text, sub, start)) __builtin_trap();
  if (ReplaceSubtext(t, s, w, {}, {}, true).str() != RefReplace(text, sub, with)) __builtin_trap();
  if (SplitText(t, s).items() != RefSplit(text, sub)) __builtin_trap();
  (void)FindTextReverse(t, s, start);
  (void)TrimBothEnds(t);
  (void)RemoveAllSpaces(t);
  (void)ToInteger(t);
  return 0;
}
