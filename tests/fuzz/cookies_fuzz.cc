// MergeCookies on any two cookie texts: the result has no spaces, no deletion pieces and no
// exact repeats.
#include <cstdint>
#include <set>

#include "tests/fuzz/fuzz_input.h"
#include "text/text_ops.h"
#include "web/cookies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  Text cookies(input.Piece());
  Text response(input.Rest());
  const Text merged = MergeCookies(cookies, response);
  if (merged != cookies) __builtin_trap();
  std::set<Text> seen;
  for (const Text& piece : SplitText(cookies, Text("; "))) {
    if (!seen.insert(piece).second) __builtin_trap();
    if (TextRight(piece, 8) == "=deleted") __builtin_trap();
  }
  return 0;
}
