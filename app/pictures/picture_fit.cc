/*
 * Shrinks RGBA pictures to fit a box with their aspect ratio kept, never enlarging them.
 * FittedSize picks the output size, and FittedCopy fills each output pixel with the rounded
 * average of the source block that SourceSpan maps onto it. FitPicture wraps that for a whole
 * DecodedPicture.
 */
#include "app/pictures/picture_fit.h"

#include <algorithm>
#include <cstdint>

namespace gallery {
namespace {

// Source span [begin, end) of destination index i when n source samples become m.
struct Span {
  int begin;
  int end;
};
// Splits n samples into m consecutive blocks by integer division, in 64 bits so that i * n cannot
// overflow: n = 5, m = 2 gives [0, 2) then [2, 5). The max keeps every block at least one sample
// wide.
Span SourceSpan(int i, int n, int m) {
  const int begin = static_cast<int>(static_cast<std::int64_t>(i) * n / m);
  const int end = static_cast<int>(static_cast<std::int64_t>(i + 1) * n / m);
  return {begin, std::max(end, begin + 1)};
}

}  // namespace

PictureSize FittedSize(int width, int height, int fitWidth, int fitHeight) {
  if (width <= 0 || height <= 0 || fitWidth <= 0 || fitHeight <= 0 ||
      (width <= fitWidth && height <= fitHeight)) {
    return {width, height};
  }
  // The side that limits decides the scale; the other follows, at least one pixel.
  const std::int64_t w = width, h = height;
  // Cross-multiplying compares the aspect ratios without division: 500 × 375 into 184 × 144 has
  // 72000 ≥ 69000, so width limits and height is 375 × 184 / 500 = 138.
  if (w * fitHeight >= h * fitWidth) {
    return {fitWidth, std::max(1, static_cast<int>(h * fitWidth / w))};
  }
  return {std::max(1, static_cast<int>(w * fitHeight / h)), fitHeight};
}

DecodedPicture FitPicture(DecodedPicture picture, int fitWidth, int fitHeight) {
  const int w = picture.width, h = picture.height;
  if (picture.empty() || fitWidth <= 0 || fitHeight <= 0 || (w <= fitWidth && h <= fitHeight)) {
    return picture;
  }
  DecodedPicture out = FittedCopy(picture.rgba, w, h, fitWidth, fitHeight);
  // FittedCopy builds a fresh picture, so the animated flag is carried over by hand.
  out.animated = picture.animated;
  return out;
}

DecodedPicture FittedCopy(const std::vector<std::uint8_t>& rgba, int width, int height,
                          int fitWidth, int fitHeight) {
  const int w = width, h = height;
  const auto [outW, outH] = FittedSize(w, h, fitWidth, fitHeight);
  DecodedPicture out;
  out.width = outW;
  out.height = outH;
  if (outW == w && outH == h) {
    out.rgba = rgba;
    return out;
  }
  out.rgba.resize(static_cast<std::size_t>(outW) * outH * 4);
  for (int y = 0; y < outH; ++y) {
    const Span rows = SourceSpan(y, h, outH);
    for (int x = 0; x < outW; ++x) {
      const Span cols = SourceSpan(x, w, outW);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = rows.begin; sy < rows.end; ++sy) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(sy) * w + cols.begin) * 4];
        for (int sx = cols.begin; sx < cols.end; ++sx, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      const std::uint64_t count =
          static_cast<std::uint64_t>(rows.end - rows.begin) * (cols.end - cols.begin);
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * outW + x) * 4];
      // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3.
      for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace gallery
