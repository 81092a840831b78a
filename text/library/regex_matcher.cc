/*
 * Accessors and replacement over a finished search. matches_ gives spans in UTF-16 units of
 * subject_, and Replace rebuilds subject_ with each whole match swapped for its expanded
 * replacement, then converts the result back to GBK.
 */
#include "text/regex_matcher.h"

#include "platform/codepage.h"

namespace gallery {

Text RegexMatcher::GetPattern() const { return hasEngine_ ? pattern_ : Text(); }

int RegexMatcher::SubMatchCount() const {
  // The pattern's group count is reported only when at least one match exists.
  return MatchCount() > 0 ? static_cast<int>(matches_->captureCount) : 0;
}

Text RegexMatcher::Replace(const Text& replacement) const {
  // With no search result the answer is the empty Text, not the subject.
  if (!matches_) return Text();
  const std::u16string with = Decode(replacement);
  std::u16string out;
  std::size_t pos = 0;
  for (std::size_t m = 0; m < matches_->MatchCount(); ++m) {
    const Span whole = matches_->At(m, 0);
    // The text between the previous match's end and this match's start is copied unchanged.
    out.append(subject_, pos, whole.start - pos);
    out += ExpandReplacement(with, m);
    pos = whole.end;
  }
  out.append(subject_, pos);
  return Text(platform::Utf16ToGbk(out));
}

std::u16string RegexMatcher::ExpandReplacement(const std::u16string& with,
                                               std::size_t match) const {
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const auto spanText = [&](std::size_t group) -> std::u16string {
    const Span s = matches_->At(match, group);
    // A group that took no part has start kNoOffset and contributes empty text.
    return s.start == SearchResult::kNoOffset ? std::u16string()
                                              : subject_.substr(s.start, s.end - s.start);
  };
  const Span whole = matches_->At(match, 0);
  const std::size_t groups = matches_->captureCount;
  std::u16string out;
  for (std::size_t i = 0; i < with.size(); ++i) {
    const char16_t next = i + 1 < with.size() ? with[i + 1] : u'\0';
    // A "$" that ends the replacement is kept as written.
    if (with[i] != u'$' || next == u'\0') {
      out += with[i];
    } else if (next == u'$') {
      out += u'$', ++i;
    } else if (next == u'&') {
      out += spanText(0), ++i;
    } else if (next == u'`') {
      // "$`" is the subject before the match, and "$'" is the subject after it.
      out += subject_.substr(0, whole.start), ++i;
    } else if (next == u'\'') {
      out += subject_.substr(whole.end), ++i;
    } else if (isDigit(next)) {
      // Two digits name a group when that group exists, otherwise one digit may; "$0" and a
      // group that does not exist stay as written.
      const std::size_t one = next - u'0';
      const bool hasTwo = i + 2 < with.size() && isDigit(with[i + 2]);
      const std::size_t two = hasTwo ? one * 10 + (with[i + 2] - u'0') : 0;
      // With 3 groups, "$12" has two=12 > 3, so group 1 is used and "2" follows literally. With 12
      // groups it is group 12. "$0" fails both tests, so "$" and then "0" are copied.
      if (hasTwo && two >= 1 && two <= groups) {
        out += spanText(two), i += 2;
      } else if (one >= 1 && one <= groups) {
        out += spanText(one), ++i;
      } else {
        out += with[i];
      }
    } else {
      out += with[i];
    }
  }
  return out;
}

}  // namespace gallery
