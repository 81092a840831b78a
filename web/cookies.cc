/*
 * Pulls the name=value pairs out of a response's Set-Cookie lines and merges them into a caller's
 * cookie text. CookiesSetBy finds lines only by the exact spelling "Set-Cookie", so other
 * spellings are caught only after NormaliseSetCookieNames. MergeCookies builds on CookieName,
 * HasCookieName and DistinctEntries.
 */
#include "web/cookies.h"

#include "text/text_ops.h"
#include "web/url_helpers.h"

namespace gallery {

Text NormaliseSetCookieNames(const Text& headers) {
  // Replacing a name by itself with letter case ignored rewrites every spelling of it.
  return ReplaceSubtext(headers, "Set-Cookie", "Set-Cookie", /*start=*/{}, /*count=*/{},
                        kIgnoringCase);
}

Text SetCookieValue(const Text& line) {
  const Text value = FindText(line, ";") != -1
                         ? TextBetween(line, "Set-Cookie:", ";")
                         : ReplaceSubtext(line, "Set-Cookie:", /*replacement=*/{},
                                          /*start=*/{}, /*count=*/{}, kIgnoringCase);
  return TrimBothEnds(value);
}

Text CookiesSetBy(const Text& headers) {
  Text cookies;
  for (const Text& line : SplitText(headers, Text("\r\n"))) {
    if (FindText(line, "Set-Cookie") != -1) cookies += SetCookieValue(line) + "; ";
  }
  // Cuts the "; " left after the last value.
  return TextLeft(cookies, TextLength(cookies) - 2);
}

Text CookieName(const Text& piece) {
  const int eq = FindText(piece, "=");
  return TrimBothEnds(eq == -1 ? piece : TextLeft(piece, eq - 1));
}

bool HasCookieName(const TextArray& pieces, const Text& name) {
  for (const Text& piece : pieces) {
    if (CookieName(piece) == name) return true;
  }
  return false;
}

int EntryIndex(const TextArray& list, const Text& text) {
  for (int i = 1; i <= list.Count(); ++i) {
    if (list.At(i) == text) return i;
  }
  return -1;
}

Text DistinctEntries(const Text& text, const Text& separator) {
  TextArray seen;
  Text result;
  for (const Text& piece : SplitText(text, separator)) {
    // A linear search for each piece keeps the first occurrence of each entry and drops later
    // ones.
    if (EntryIndex(seen, piece) != -1) continue;
    seen.Append(piece);
    result += piece + separator;
  }
  return TextLeft(result, TextLength(result) - TextLength(separator));
}

Text MergeCookies(Text& cookies, Text& responseCookies) {
  // With spaces gone, "a=1; b=2" becomes "a=1;b=2", so splitting at ";" gives pieces without
  // padding.
  cookies = RemoveAllSpaces(cookies);
  responseCookies = RemoveAllSpaces(responseCookies);
  // Response pieces go in first, so a name both sides carry keeps the response's value.
  TextArray merged = SplitText(responseCookies, Text(";"));
  for (const Text& piece : SplitText(cookies, Text(";"))) {
    if (!HasCookieName(merged, CookieName(piece))) merged.Append(piece);
  }
  cookies = Text();
  for (const Text& piece : merged) {
    if (TextRight(piece, 8) != "=deleted") cookies += piece + "; ";
  }
  cookies = TextLeft(cookies, TextLength(cookies) - 2);
  // Removes exact repeats, such as a response that set the same pair twice.
  cookies = DistinctEntries(cookies, "; ");
  return cookies;
}

}  // namespace gallery
