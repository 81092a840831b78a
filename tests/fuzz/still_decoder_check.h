#pragma once

// What every still decoder's fuzz target asks of it, at box size and whole: whatever the bytes
// hold, a picture whose buffer matches its size and fits the box, or an empty one that says why.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/pictures/picture_decoder.h"

namespace gallery::fuzz {

inline void CheckPicture(const DecodedPicture& picture) {
  const bool consistent =
      picture.empty()
          ? picture.fault != PictureFault::kNone
          : picture.rgba.size() == static_cast<std::size_t>(picture.width) * picture.height * 4;
  if (!consistent) __builtin_trap();
}

template <typename Decoder>
void CheckStillDecoder(Decoder decode, const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DecodedPicture boxed = decode(bytes, 184, 144);
  CheckPicture(boxed);
  if (boxed.width > 184 || boxed.height > 144) __builtin_trap();
  CheckPicture(decode(bytes, 0, 0));
}

}  // namespace gallery::fuzz
