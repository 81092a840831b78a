#pragma once

// Searching, cutting, replacing, splitting and comparing GBK Text. The conversions between Text,
// numbers and Bytes (text/number_text.h) come with this header, since its callers cut and convert
// together; random numbers are in text/random.h, and the Text and Bytes operations the program
// never calls in text/library/.
//
// Conventions shared by every routine here:
// - Positions count bytes from 1; a failed search gives -1. Arguments out of range clip or give
//   an empty result, never an error.
// - The scanning routines step through GBK characters: a byte of 0x80 or above and the byte after
//   it form one character, whatever the process locale. TextLeft, TextRight, TextMid and
//   TextLength count bytes and may cut a character in half.
// - "Ignoring case" folds only the ASCII letters A-Z and a-z that are characters by themselves;
//   every other byte, the second byte of a two-byte character included, compares exactly.
// - An optional parameter left out (std::nullopt) behaves as documented.

#include <optional>

#include "text/number_text.h"
#include "text/text.h"

namespace gallery {

// The number of bytes. TextLength("中a") is 3.
[[nodiscard]] int TextLength(const Text& text);
// The first n bytes; all of text when n is larger; empty when n <= 0. TextLeft("abc", 5) is "abc".
[[nodiscard]] Text TextLeft(const Text& text, int n);
// The last n bytes; all of text when n is larger; empty when n <= 0. TextRight("abc", 2) is "bc".
[[nodiscard]] Text TextRight(const Text& text, int n);
// Up to n bytes from the 1-based byte start. TextMid("abcdef", 5, 10) is "ef"; empty when
// start < 1, start > length or n <= 0.
[[nodiscard]] Text TextMid(const Text& text, int start, int n);

// The 1-based position of the first sub that begins at or after byte start (default 1; values
// below 1 count as 1), or -1. An empty sub gives 1 when the searched region is not empty.
// FindText("中ab", "ab") is 3; FindText("abcabc", "c", 4) is 6.
[[nodiscard]] int FindText(const Text& text, const Text& sub, std::optional<int> start = {},
                           bool ignoreCase = false);

// Names for a letter-case flag at a call: ReplaceSubtext(t, "a", "b", {}, {}, kCaseSensitive).
inline constexpr bool kCaseSensitive = true;
inline constexpr bool kIgnoringCase = false;

// text with the occurrences of sub found from byte start on replaced, at most count of them (all
// when count is left out or negative). Occurrences never overlap and inserted text is never
// searched again: ReplaceSubtext("aaaa", "aa", "a", {}, {}, true) is "aa".
// caseSensitive has no default: a forgotten flag would replace ignoring letter case unnoticed.
// Leave replacement, start or count out by passing {}.
[[nodiscard]] Text ReplaceSubtext(const Text& text, const Text& sub, const Text& replacement,
                                  std::optional<int> start, std::optional<int> count,
                                  bool caseSensitive);

// The pieces between separators (default ","), at most maxCount of them. A trailing separator
// makes no empty last piece: SplitText("a,,b,") gives "a", "", "b".
[[nodiscard]] TextArray SplitText(const Text& text, std::optional<Text> separator = {},
                                  std::optional<int> maxCount = {});

// text without leading and trailing spaces (0x20 and the full-width A1 A1); a lead byte without
// its partner at the end is cut off too. Tabs and line breaks are kept.
[[nodiscard]] Text TrimBothEnds(const Text& text);
// text without any 0x20 or full-width space. RemoveAllSpaces("a b　c") is "abc".
[[nodiscard]] Text RemoveAllSpaces(const Text& text);
// 0 when equal, negative when a sorts first, positive when b does, by the first differing
// unsigned byte; a prefix sorts first. Letter case is folded when caseSensitive is false.
[[nodiscard]] int CompareText(const Text& a, const Text& b, bool caseSensitive);

}  // namespace gallery
