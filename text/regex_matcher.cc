#include "text/regex_matcher.h"

#include "platform/codepage.h"
#include "platform/gbk_codec.h"
#include "text/pcre2_search.h"
#include "text/quote_marker.h"
#include "text/text_ops.h"

namespace gallery {

// A byte that starts no GBK character becomes U+FFFD, which no GBK character decodes to: in a
// pattern it stays a literal that matches only such a byte (as "?" it would be a quantifier), and
// it still encodes back to one byte, so positions stay exact.
std::u16string RegexMatcher::Decode(const Text& text) {
  return platform::DecodeGbk(text.view(), u'\uFFFD');
}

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

int RegexMatcher::MatchCount() const {
  return matches_ ? static_cast<int>(matches_->MatchCount()) : 0;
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

}  // namespace gallery
