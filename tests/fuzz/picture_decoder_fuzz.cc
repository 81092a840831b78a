// Picture bytes from the network into the picture boxes' decoder, at box size and whole.
#include <cstdint>
#include <string_view>

#include "app/pictures/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const gallery::DecodedPicture boxed = gallery::DecodePicture(bytes, 184, 144);
  if (!boxed.empty() &&
      boxed.rgba.size() != static_cast<std::size_t>(boxed.width) * boxed.height * 4) {
    __builtin_trap();
  }
  (void)gallery::DecodePicture(bytes, 0, 0);
  return 0;
}
