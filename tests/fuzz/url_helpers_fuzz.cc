// The URL and marker helpers on any text.
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"
#include "text/text_ops.h"
#include "web/library/url_helpers.h"
#include "web/url_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  const Text start(input.Piece());
  const Text end(input.Piece());
  const Text url(input.Rest());
  const Text host = UrlHost(url, false);
  if (FindText(host, ":") != -1) __builtin_trap();  // the port is cut off
  (void)UrlHost(url, true);
  (void)UrlPort(url);
  const Text path = UrlPath(url);
  if (path.empty()) __builtin_trap();  // at least "/"
  (void)TextBetween(url, start, end);
  (void)HeaderLineValue(url);
  return 0;
}
