#pragma once

// Decoding downloaded pictures for display: JPEG (libjpeg), PNG (libpng), GIF, WebP (libwebp), AVIF
// (libavif) and BMP, told apart by their first bytes (app/pictures/picture_format.h). No Qt here
// (but for BMP's reader, behind app/pictures/bmp_reader.h): the result is a plain RGBA buffer the
// window turns into an image. Decoding never ends the process, whatever the bytes: bad input
// gives an empty picture whose fault says why.

#include <cstdint>
#include <string_view>
#include <vector>

namespace gallery {

// Why bytes gave no picture.
enum class PictureFault {
  kNone,       // a picture came out
  kNoPicture,  // the bytes are no picture at all (an HTML page, text, nothing)
  kFormat,     // a picture of a format or a kind the program does not show
  kTooLarge,   // its size is over the limits below
  kDamaged,    // the bytes are cut short or broken
};

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t>
      rgba;  // width * height * 4 bytes, rows top to bottom, not premultiplied
  PictureFault fault = PictureFault::kNone;  // set when empty
  // The first frame of an animation: OpenFrames (app/pictures/frame_reader.h) gives the rest.
  bool animated = false;
  // The first frame of an animation whose canvas is over kMaxAnimationPixels: it stands still.
  bool tooLargeToAnimate = false;

  [[nodiscard]] bool empty() const { return width == 0 || height == 0; }
};

// A picture whose header claims more pixels than this, of any format, is not decoded at all:
// 50 megapixels (8660 × 5773, say), 200 MB once decoded at full size. The same cap holds for
// showing it in a box, in the closer look and for copying it whole, so a picture that is shown
// can be copied. libjpeg's own working memory is capped at kMaxJpegWorkingBytes: enough for any
// picture under the cap, a progressive one included, which keeps two bytes a pixel for each of up
// to four full-resolution components until its last scan is in.
inline constexpr std::uint64_t kMaxPicturePixels = 50'000'000;
inline constexpr long kMaxJpegWorkingBytes =
    static_cast<long>(kMaxPicturePixels) * 4 * 2 + (16L << 20);
// An animation whose canvas has more pixels than this is shown still, as its first frame: every
// reader keeps a canvas that size (16 MB) between frames. 2560 × 1600, or a 2048 square.
inline constexpr std::uint64_t kMaxAnimationPixels = 4'096'000;
// A progressive JPEG with more scans than this is refused: each scan costs a pass over the
// picture, and real ones have about ten.
inline constexpr int kMaxJpegScans = 500;

// Decodes bytes of any of those formats; an animation comes out as its first frame, `animated`
// set. A JPEG is decoded at the smallest of libjpeg's scales (1/8 … 8/8) that still covers
// fitWidth × fitHeight, so a large photo shown in a small box costs little time and memory; 0 for
// either means full size. The other formats come out fitted to the box (FitPicture), WebP scaled
// by libwebp as it decodes. Every picture is upright (EXIF orientation for JPEG, PNG and WebP;
// irot and imir for AVIF), its sides swapped by a quarter turn, and in sRGB by its ICC profile.
// Empty, with its fault, for bytes that are no picture, a format not shown, a picture above those
// limits, or damaged bytes. DecodePicture(jpegBytes, 176, 144) of a 4000 × 3000 photo is 500 × 375.
[[nodiscard]] DecodedPicture DecodePicture(std::string_view bytes, int fitWidth, int fitHeight);

}  // namespace gallery
