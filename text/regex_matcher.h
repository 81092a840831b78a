#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/pcre2_search.h"
#include "text/text.h"

namespace gallery {

// Runs one regular expression over one GBK Text and hands out the matches by number. The engine
// is PCRE2 working on the UTF-16 form of the texts, so "." takes a Chinese character whole and
// match offsets count UTF-16 units. Options:
// - letter case is ignored unless caseSensitive is true;
// - multiline: "^" and "$" also match at line feeds;
// - global: every match, left to right, without overlap (an empty match moves on by one
//   character); otherwise only the first;
// - "." matches anything but a line feed (so a carriage return is matched);
// - "\w" is ASCII letters, digits and underscore.
// VBScript's syntax holds where PCRE2 would differ: "$" without multiline matches only at the very
// end, "\u00E9" is a character, a back-reference to a group that took no part matches nothing.
// One difference remains: in multiline mode "^" and "$" do not stop at a lone carriage return,
// because the engine has one newline convention for both and "." must match a carriage return.
// A byte that starts no GBK character is a literal in the pattern that matches such a byte, and
// a well-formed GBK pair without a Unicode character (the user-defined areas) is one character.
// A runaway pattern stops at a fixed amount of work, within about a second with or without JIT,
// and counts as a failed Match.
//
// Create it, use it and destroy it on one thread; it is not shared.
// Example (RegexMatcherTest.HeaderExample runs these lines):
//   RegexMatcher m;
//   std::vector<Text> tags;
//   if (m.Match("src=\".*?\"/>", page)) {
//     for (int i = 1; i <= m.MatchCount(); ++i) tags.push_back(m.GetMatch(i));
//   }
class RegexMatcher {
 public:
  RegexMatcher() = default;
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;

  // Runs pattern over subject, replacing everything an earlier Match left. True when the pattern
  // ran (there may be no match); false for an invalid pattern or one that hit the work limit.
  // With expandQuoteMarker every "#引号" in pattern stands for '"'.
  bool Match(const Text& pattern, const Text& subject, bool caseSensitive = false,
             bool multiline = true, bool global = true, bool expandQuoteMarker = false);

  // The number of matches of the last Match; 0 when it failed or there was none.
  [[nodiscard]] int MatchCount() const;

  // The text of match index (from 1); empty outside 1 … MatchCount(). When position is given it
  // receives the 0-based byte offset of the match in the GBK subject; outside 1 … MatchCount() it
  // is 0 (-2 when the subject is empty). Over "ab中ab" with pattern "ab", GetMatch(2, &pos) is
  // "ab" with pos 4.
  [[nodiscard]] Text GetMatch(int index, int* position = nullptr) const;

  // The text of capture group subIndex (from 1) of match index; empty when either is out of range
  // or the group took no part. position: the group's byte offset, or as for GetMatch when there
  // is no such group (0 when the group took no part).
  [[nodiscard]] Text GetSubMatch(int index, int subIndex, int* position = nullptr) const;

  // Library surface: the program itself never calls the three below. They are defined in
  // text/library/regex_matcher.cc, in gallery_text_library, which only the tests link.

  // The pattern of the last Match, quote markers expanded; empty before any.
  [[nodiscard]] Text GetPattern() const;

  // The subject of the last Match with its matches (all, or the first when global was false)
  // replaced. In replacement, $1 … $99 stand for a group, $& for the match, $` and $' for the text
  // before and after it, and $$ for "$". Empty when the last Match failed or there was none.
  // After Match("(\\w+)@(\\w+)", "ann@host"), Replace("$2 at $1") is "host at ann".
  [[nodiscard]] Text Replace(const Text& replacement) const;

  // The number of capture groups of the first match; 0 when there is no match.
  [[nodiscard]] int SubMatchCount() const;

 private:
  using Span = SearchResult::Span;

  // The UTF-16 form the engine works on; a byte that starts no GBK character becomes U+FFFD.
  [[nodiscard]] static std::u16string Decode(const Text& text);
  // Span group (0 = the whole match) of match index (from 1); null when either is out of range.
  [[nodiscard]] const Span* At(int index, int group) const;
  [[nodiscard]] Text SpanText(const Span& span) const;
  [[nodiscard]] int BytePosition(const Span* span) const;
  // replacement with its $ forms filled in from match (from 0); defined beside Replace.
  [[nodiscard]] std::u16string ExpandReplacement(const std::u16string& replacement,
                                                 std::size_t match) const;

  bool hasEngine_ = false;
  Text pattern_;
  bool ignoreCase_ = false;
  std::u16string subject_;
  std::optional<SearchResult> matches_;
  // The last UTF-16 offset turned into a byte offset, so that asking for positions in order costs
  // one pass over the subject in all.
  mutable std::size_t lastUnit_ = 0;
  mutable std::size_t lastByte_ = 0;
};

}  // namespace gallery
