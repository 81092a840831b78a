// Any response header block through the rules both fetchers read it with: the Set-Cookie names
// normalised, the cookies it sets cut out, and those merged into a caller's cookie text.
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"
#include "web/cookies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  Text cookies(input.Piece());
  const Text headers = NormaliseSetCookieNames(Text(input.Rest()));
  Text responseCookies = CookiesSetBy(headers);
  MergeCookies(cookies, responseCookies);
  return 0;
}
