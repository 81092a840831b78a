/*
 * The canvas that GIF and APNG readers composite their frames on, with the delay rule and the
 * faulty-frame helper every reader shares. A frame is clipped to the canvas and drawn pixel by
 * pixel through Put. Disposal either clears the frame's area with ClearRect or keeps it with
 * SaveRect before drawing and puts it back with RestoreSaved afterwards. Only one saved rectangle
 * is kept, so each SaveRect replaces the one before.
 */
#include "app/pictures/animation_canvas.h"

#include <algorithm>
#include <cstring>

#include "app/pictures/picture_fit.h"

namespace gallery {

int PlayedDelayMs(std::int64_t delayMs) {
  if (delayMs <= 10) return 100;
  // The clamp keeps the cast to int from overflowing on huge delays.
  return static_cast<int>(std::min<std::int64_t>(delayMs, 1'000'000'000));
}

AnimationCanvas::AnimationCanvas(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4) {}

// Works in 64 bits, so x + width cannot overflow. Example: x = -5, width 20 on a 10-wide canvas
// gives left 0, right 10, width 10.
FrameRect AnimationCanvas::Clip(FrameRect rect) const {
  const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
  const std::int64_t right = std::min<std::int64_t>(rect.x + rect.width, width_);
  const std::int64_t bottom = std::min<std::int64_t>(rect.y + rect.height, height_);
  // An empty result has zero width and height, so the row loops that use it run no times.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void AnimationCanvas::Clear() { std::fill(rgba_.begin(), rgba_.end(), 0); }

void AnimationCanvas::ClearRect(FrameRect rect) {
  const FrameRect r = Clip(rect);
  for (std::int64_t y = r.y; y < r.y + r.height; ++y) {
    std::memset(Pixel(static_cast<int>(r.x), static_cast<int>(y)), 0,
                static_cast<std::size_t>(r.width) * 4);
  }
}

void AnimationCanvas::SaveRect(FrameRect rect) {
  savedRect_ = Clip(rect);
  const auto rowBytes = static_cast<std::size_t>(savedRect_.width) * 4;
  saved_.resize(rowBytes * static_cast<std::size_t>(savedRect_.height));
  for (std::int64_t row = 0; row < savedRect_.height; ++row) {
    std::memcpy(&saved_[static_cast<std::size_t>(row) * rowBytes],
                Pixel(static_cast<int>(savedRect_.x), static_cast<int>(savedRect_.y + row)),
                rowBytes);
  }
}

void AnimationCanvas::RestoreSaved() {
  // Before any SaveRect, savedRect_ is empty and nothing is copied.
  const auto rowBytes = static_cast<std::size_t>(savedRect_.width) * 4;
  for (std::int64_t row = 0; row < savedRect_.height; ++row) {
    std::memcpy(Pixel(static_cast<int>(savedRect_.x), static_cast<int>(savedRect_.y + row)),
                &saved_[static_cast<std::size_t>(row) * rowBytes], rowBytes);
  }
}

void AnimationCanvas::Put(int x, int y, const std::uint8_t* rgba, bool over) {
  std::uint8_t* out = Pixel(x, y);
  const int sa = rgba[3];
  // Copies the pixel when it replaces, when the source is opaque, or when the destination is
  // transparent. Drawing over with a fully transparent source leaves the destination as it is.
  if (!over || sa == 255 || out[3] == 0) {
    if (over && sa == 0) return;
    std::memcpy(out, rgba, 4);
    return;
  }
  // Source over destination, on straight (not premultiplied) values, scaled by 255.
  const int da = out[3] * (255 - sa) / 255;
  const int a = sa + da;
  if (a == 0) return;
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<std::uint8_t>((rgba[c] * sa + out[c] * da + a / 2) / a);
  }
  out[3] = static_cast<std::uint8_t>(a);
}

DecodedPicture AnimationCanvas::Snapshot(int fitWidth, int fitHeight) const {
  return FittedCopy(rgba_, width_, height_, fitWidth, fitHeight);
}

PictureFrame FaultyFrame(PictureFault fault, int index) {
  PictureFrame frame;
  frame.picture.fault = fault;
  frame.index = index;
  return frame;
}

}  // namespace gallery
