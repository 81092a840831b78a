// AVIF bytes from the network into its still decoder, at box size and whole: whatever they
// hold, a picture whose buffer matches its size, or an empty one that says why.
#include <cstdint>
#include <string_view>

#include "app/pictures/still_decoders.h"

namespace {

void Check(const gallery::DecodedPicture& picture) {
  const bool consistent =
      picture.empty()
          ? picture.fault != gallery::PictureFault::kNone
          : picture.rgba.size() == static_cast<std::size_t>(picture.width) * picture.height * 4;
  if (!consistent) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const gallery::DecodedPicture boxed = gallery::DecodeAvif(bytes, 184, 144);
  Check(boxed);
  if (boxed.width > 184 || boxed.height > 144) __builtin_trap();
  Check(gallery::DecodeAvif(bytes, 0, 0));
  return 0;
}
