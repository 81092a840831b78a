/*
 * Cuts values out of text with FindText and the text_ops helpers, keeping no state.
 */
#include "web/url_helpers.h"

#include "text/text_ops.h"

namespace gallery {

Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                 std::optional<int> startPosition, bool ignoreCase) {
  // Quote markers in both markers are replaced by '"' first. The end marker is searched for only
  // after the start marker, so an earlier end marker is passed over.
  const Text s =
      ReplaceSubtext(startMarker, QuoteMarker(), "\"", /*start=*/{}, /*count=*/{}, kCaseSensitive);
  const Text e =
      ReplaceSubtext(endMarker, QuoteMarker(), "\"", /*start=*/{}, /*count=*/{}, kCaseSensitive);
  int p = FindText(text, s, startPosition, ignoreCase);
  if (p == -1) return Text();
  p += TextLength(s);
  const int q = FindText(text, e, p, ignoreCase);
  if (q == -1) return Text();
  return TextMid(text, p, q - p);
}

Text HeaderLineValue(const Text& line) {
  const int p = FindText(line, ":");
  if (p == -1) return Text();
  return TrimBothEnds(TextRight(line, TextLength(line) - p));
}

}  // namespace gallery
