// A GIF shown still, as DecodePicture asks for one: its first frame, at box size and whole.
#include <cstdint>
#include <string_view>

#include "app/pictures/animation_first_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const int fit : {0, 184}) {
    const gallery::DecodedPicture p = gallery::DecodeGif(bytes, fit, fit);
    const bool whole = p.empty()
                           ? p.fault != gallery::PictureFault::kNone
                           : p.rgba.size() == static_cast<std::size_t>(p.width) * p.height * 4;
    if (!whole) __builtin_trap();
  }
  return 0;
}
