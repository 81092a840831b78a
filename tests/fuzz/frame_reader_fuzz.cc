// Animated pictures from the network (GIF, APNG, WebP, AVIF) through the frame readers: the
// first frames of a reader, fitted to a box and whole, and past the wrap to the first again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/pictures/frame_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = gallery::HeldData::InMemory(std::string(reinterpret_cast<const char*>(data), size));
  for (const int fit : {0, 64}) {
    const std::unique_ptr<gallery::FrameReader> reader = gallery::OpenFrames(bytes, fit, fit);
    if (!reader) return 0;
    for (int i = 0; i < 12; ++i) {
      const gallery::PictureFrame frame = reader->Next();
      const gallery::DecodedPicture& p = frame.picture;
      const bool whole = p.empty()
                             ? p.fault != gallery::PictureFault::kNone
                             : p.rgba.size() == static_cast<std::size_t>(p.width) * p.height * 4 &&
                                   (fit == 0 || (p.width <= fit && p.height <= fit));
      if (!whole || frame.delayMs <= 10) __builtin_trap();
    }
  }
  return 0;
}
