// Any body as a fetched page: charset detection and conversion to GBK.
#include <cstdint>
#include <string>

#include "web/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  const Bytes body(std::string(reinterpret_cast<const char*>(data), size));
  (void)DecodePageText(body, Text(body.view()));
  return 0;
}
