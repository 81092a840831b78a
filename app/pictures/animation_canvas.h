#pragma once

// The canvas a GIF or APNG reader composites its frames on, and the rules every reader shares.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/pictures/frame_reader.h"
#include "app/pictures/picture_decoder.h"

namespace gallery {

// A reader plays at most this many frames of an animation, then starts again from the first. Real
// animations have a few hundred; 4096 frames at the shortest delay browsers honour (20 ms) still
// last well over a minute. The cap bounds one pass's work and the frame index an APNG reader keeps,
// whatever count a file claims.
inline constexpr int kMaxAnimationFrames = 4096;

// The delay a frame plays for: browsers play a delay of 10 ms or less (0, often) as 100 ms, so
// animations made for old players do not spin.
[[nodiscard]] int PlayedDelayMs(std::int64_t delayMs);

// A frame's place on the canvas; it may reach outside the canvas, where it is clipped.
struct FrameRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// RGBA pixels, not premultiplied, starting transparent.
class AnimationCanvas {
 public:
  AnimationCanvas() = default;
  AnimationCanvas(int width, int height);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] std::uint8_t* Pixel(int x, int y) {
    return &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  }
  // The part of rect on the canvas (empty when none is).
  [[nodiscard]] FrameRect Clip(FrameRect rect) const;

  void Clear();
  void ClearRect(FrameRect rect);
  // Keeps a copy of what rect covers now, for RestoreSaved after the frame drawn there.
  void SaveRect(FrameRect rect);
  void RestoreSaved();
  // Draws one pixel of a frame: replacing what is there, or over it by its alpha.
  void Put(int x, int y, const std::uint8_t* rgba, bool over);

  // A copy of the canvas, fitted as DecodePicture fits pictures.
  [[nodiscard]] DecodedPicture Snapshot(int fitWidth, int fitHeight) const;
  [[nodiscard]] std::size_t HeldBytes() const { return rgba_.capacity() + saved_.capacity(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
  FrameRect savedRect_;
  std::vector<std::uint8_t> saved_;
};

// A frame that could not be had: empty, with why.
[[nodiscard]] PictureFrame FaultyFrame(PictureFault fault, int index);

}  // namespace gallery
