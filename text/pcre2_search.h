#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gallery {

struct SearchOptions {
  bool ignoreCase = true;
  bool multiline = true;
  bool global = true;
  // Set only when the subject is known to be valid UTF-16 (text decoded from GBK is): PCRE2 then
  // skips its own check, whose result on invalid text would be undefined behaviour.
  bool subjectIsValid = false;
  // JIT-compiled matching for long subjects where the system has a JIT compiler; false keeps to
  // the interpreter (for tests of its limits).
  bool allowJit = true;
};

// The matches of one search, their offsets in UTF-16 units kept flat: match m (from 0) has
// 1 + captureCount spans, span 0 the whole match and span n capture group n. A group that took no
// part has both offsets kNoOffset.
struct SearchResult {
  static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
  struct Span {
    std::size_t start = kNoOffset;
    std::size_t end = kNoOffset;
  };

  [[nodiscard]] std::size_t MatchCount() const { return spans.size() / (captureCount + 1); }
  [[nodiscard]] Span At(std::size_t match, std::size_t group) const {
    return spans[match * (captureCount + 1) + group];
  }

  std::size_t captureCount = 0;
  std::vector<Span> spans;
};

// Compiles pattern with PCRE2 (UTF-16, JIT where available; line feed is the only newline) and
// collects the matches in subject. Empty when the pattern does not compile or the search exceeds
// its work limits, which end a hostile search within about a second, with JIT or without.
// The syntax is VBScript's where PCRE2 would differ: "$" outside multiline mode matches only at the
// very end, "\u0041" is "A" (and "\x" takes exactly two hex digits), and a back-reference to a
// group that took no part matches the empty text.
[[nodiscard]] std::optional<SearchResult> SearchAll(const std::u16string& pattern,
                                                    const std::u16string& subject,
                                                    SearchOptions options);

// True when this system's PCRE2 has a JIT compiler, so that long subjects are matched by JIT code.
[[nodiscard]] bool HasJit();

}  // namespace gallery
