#include "text/regex_matcher.h"

#include "platform/codepage.h"
#include "platform/gbk_codec.h"
#include "text/pcre2_search.h"
#include "text/quote_marker.h"
#include "text/text_ops.h"

namespace gallery {
namespace {

// A byte that starts no GBK character becomes U+FFFD, which no GBK character decodes to: in a
// pattern it stays a literal that matches only such a byte (as "?" it would be a quantifier), and
// it still encodes back to one byte, so positions stay exact.
std::u16string Decode(const Text& text) { return platform::DecodeGbk(text.view(), u'\uFFFD'); }

}  // namespace

bool RegexMatcher::Match(const Text& pattern, const Text& subject, bool caseSensitive,
                         bool multiline, bool global, bool expandQuoteMarker) {
  matches_.reset();
  lastUnit_ = lastByte_ = 0;
  hasEngine_ = true;
  ignoreCase_ = !caseSensitive;
  pattern_ =
      expandQuoteMarker ? ReplaceSubtext(pattern, QuoteMarker(), "\"", {}, {}, true) : pattern;
  subject_ = Decode(subject);
  matches_ = SearchAll(Decode(pattern_), subject_,
                       {.ignoreCase = ignoreCase_,
                        .multiline = multiline,
                        .global = global,
                        .subjectIsValid = true});
  return matches_.has_value();
}

Text RegexMatcher::GetPattern() const { return hasEngine_ ? pattern_ : Text(); }

int RegexMatcher::MatchCount() const {
  return matches_ ? static_cast<int>(matches_->MatchCount()) : 0;
}

int RegexMatcher::SubMatchCount() const {
  return MatchCount() > 0 ? static_cast<int>(matches_->captureCount) : 0;
}

Text RegexMatcher::GetMatch(int index, int* position) const {
  const Span* whole = At(index, 0);
  if (position) *position = BytePosition(whole);
  return whole ? SpanText(*whole) : Text();
}

Text RegexMatcher::GetSubMatch(int index, int subIndex, int* position) const {
  const Span* group = subIndex >= 1 ? At(index, subIndex) : nullptr;
  if (position) *position = BytePosition(group);
  return group ? SpanText(*group) : Text();
}

Text RegexMatcher::Replace(const Text& replacement) const {
  if (!matches_) return Text();
  const std::u16string with = Decode(replacement);
  std::u16string out;
  std::size_t pos = 0;
  for (std::size_t m = 0; m < matches_->MatchCount(); ++m) {
    const Span whole = matches_->At(m, 0);
    out.append(subject_, pos, whole.start - pos);
    out += ExpandReplacement(with, m);
    pos = whole.end;
  }
  out.append(subject_, pos);
  return Text(platform::Utf16ToGbk(out));
}

const RegexMatcher::Span* RegexMatcher::At(int index, int group) const {
  if (index < 1 || index > MatchCount() || group > static_cast<int>(matches_->captureCount)) {
    return nullptr;
  }
  const std::size_t first = static_cast<std::size_t>(index - 1) * (matches_->captureCount + 1);
  return &matches_->spans[first + static_cast<std::size_t>(group)];
}

Text RegexMatcher::SpanText(const Span& span) const {
  if (span.start == SearchResult::kNoOffset) return Text();
  const std::u16string_view units(subject_);
  return Text(platform::Utf16ToGbk(units.substr(span.start, span.end - span.start)));
}

int RegexMatcher::BytePosition(const Span* span) const {
  // No such match or group: what a search for the empty text gives, 0 unless there is no subject.
  if (span == nullptr || span->start == SearchResult::kNoOffset) return subject_.empty() ? -2 : 0;
  if (span->start < lastUnit_) lastUnit_ = lastByte_ = 0;
  const std::u16string_view between(subject_.data() + lastUnit_, span->start - lastUnit_);
  lastByte_ += platform::EncodedGbkLength(between);
  lastUnit_ = span->start;
  return static_cast<int>(lastByte_);
}

std::u16string RegexMatcher::ExpandReplacement(const std::u16string& with,
                                               std::size_t match) const {
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const auto spanText = [&](std::size_t group) -> std::u16string {
    const Span s = matches_->At(match, group);
    return s.start == SearchResult::kNoOffset ? std::u16string()
                                              : subject_.substr(s.start, s.end - s.start);
  };
  const Span whole = matches_->At(match, 0);
  const std::size_t groups = matches_->captureCount;
  std::u16string out;
  for (std::size_t i = 0; i < with.size(); ++i) {
    const char16_t next = i + 1 < with.size() ? with[i + 1] : u'\0';
    if (with[i] != u'$' || next == u'\0') {
      out += with[i];
    } else if (next == u'$') {
      out += u'$', ++i;
    } else if (next == u'&') {
      out += spanText(0), ++i;
    } else if (next == u'`') {
      out += subject_.substr(0, whole.start), ++i;
    } else if (next == u'\'') {
      out += subject_.substr(whole.end), ++i;
    } else if (isDigit(next)) {
      // Two digits name a group when that group exists, otherwise one digit may; "$0" and a
      // group that does not exist stay as written.
      const std::size_t one = next - u'0';
      const bool hasTwo = i + 2 < with.size() && isDigit(with[i + 2]);
      const std::size_t two = hasTwo ? one * 10 + (with[i + 2] - u'0') : 0;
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
