// Arbitrary patterns over arbitrary subjects, with every accessor read afterwards.
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"
#include "text/regex_matcher.h"

// Each input is cut into an options byte, a pattern, a replacement and a subject, so one corpus
// file drives all four.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  // Only the low four bits matter: each picks one of Match's four flags, and the higher bits are
  // ignored.
  const std::uint8_t options = input.Byte();
  const Text pattern(input.Piece());
  const Text replacement(input.Piece());
  const Text subject(input.Rest());
  RegexMatcher matcher;
  if (!matcher.Match(pattern, subject, options & 1, options & 2, options & 4, options & 8)) {
    // A failed match must leave no matches counted.
    if (matcher.MatchCount() != 0) __builtin_trap();
    return 0;
  }
  (void)matcher.GetPattern();
  const int groups = matcher.SubMatchCount();
  // Index 0 and one index past the last match are read too, so the out-of-range accessors run; the
  // cap of 64 keeps subjects with many matches quick.
  for (int i = 0; i <= matcher.MatchCount() + 1 && i < 64; ++i) {
    int position = 0;
    (void)matcher.GetMatch(i, &position);
    // Only indexes 1 to MatchCount are real matches, so only their positions are checked; a
    // position equal to the subject's size is allowed.
    const bool found = i >= 1 && i <= matcher.MatchCount();
    if (found && (position < 0 || position > subject.size())) __builtin_trap();
    for (int g = 0; g <= groups + 1 && g < 8; ++g) (void)matcher.GetSubMatch(i, g, &position);
  }
  (void)matcher.Replace(replacement);
  return 0;
}
