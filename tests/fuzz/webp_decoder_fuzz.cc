// WebP bytes from the network into its still decoder.
#include <cstddef>
#include <cstdint>

#include "app/pictures/still_decoders.h"
#include "tests/fuzz/still_decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gallery::fuzz::CheckStillDecoder(gallery::DecodeWebp, data, size);
  return 0;
}
