#pragma once

// The frames of an animated picture (GIF, APNG, animated WebP, AVIF image sequences), decoded
// one after another. Each frame comes out whole: composited over what the frames before it left,
// as the format's disposal and blending rules say, then fitted like DecodePicture's pictures. A
// reader is used by one thread at a time (any one); it keeps the bytes it reads alive.

#include <cstddef>
#include <memory>

#include "app/pictures/picture_decoder.h"
#include "platform/held_data.h"
#include "text/text.h"

namespace gallery {

struct PictureFrame {
  DecodedPicture picture;  // empty (its fault says why) when this frame cannot be decoded
  int index = 0;           // 0 for the first frame
  // How long the frame stays, in milliseconds, by the browsers' rule: a delay of 10 ms or less
  // plays as 100 ms.
  int delayMs = 100;
};

class FrameReader {
 public:
  virtual ~FrameReader() = default;
  // The next frame; after the last one, the first again.
  virtual PictureFrame Next() = 0;
  // How many times the animation plays through; 0 for ever.
  [[nodiscard]] virtual int LoopCount() const = 0;
  // Memory the reader keeps between frames (its canvas and the library's state), in bytes.
  [[nodiscard]] virtual std::size_t HeldBytes() const = 0;
};

// A reader for the frames of bytes fitted to fitWidth × fitHeight (0 for both: full size), or
// null when the bytes are no animation: a still picture, one of a single frame, bytes that cannot
// be read, or an animation whose canvas is larger than kMaxAnimationPixels (shown still).
[[nodiscard]] std::unique_ptr<FrameReader> OpenFrames(std::shared_ptr<const HeldData> bytes,
                                                      int fitWidth, int fitHeight);

// Frame `index` of an animation, whole at full size, as its reader composes it: what "复制图片"
// copies of a picture that moves. Empty when there is no such frame or it cannot be decoded.
[[nodiscard]] DecodedPicture DecodeFrame(std::shared_ptr<const HeldData> bytes, int index);

}  // namespace gallery
