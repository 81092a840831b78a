#include "app/pictures/frame_reader.h"

#include "app/pictures/animation_first_frame.h"

namespace gallery {

std::unique_ptr<FrameReader> OpenFrames(std::shared_ptr<const Bytes>, int, int) { return nullptr; }

std::optional<DecodedPicture> FirstAnimationFrame(PictureFormat, std::string_view, int, int) {
  return std::nullopt;
}

DecodedPicture DecodeGif(std::string_view, int, int) {
  DecodedPicture none;
  none.fault = PictureFault::kFormat;
  return none;
}

}  // namespace gallery
