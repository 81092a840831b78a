/*
 * Chooses a decoder by the format SniffPicture finds in the first bytes and returns every outcome
 * as a DecodedPicture. Formats that may be animated try FirstAnimationFrame first and fall back to
 * their still decoder when it gives nothing. Every empty result leaves with a fault, and a
 * bad_alloc thrown anywhere in the decoding becomes kTooLarge.
 */
#include "app/pictures/picture_decoder.h"

#include <array>
#include <new>

#include "app/pictures/animation_first_frame.h"
#include "app/pictures/bmp_reader.h"
#include "app/pictures/picture_fit.h"
#include "app/pictures/picture_format.h"
#include "app/pictures/still_decoders.h"

namespace gallery {
namespace {

// The first bytes of picture formats browsers may meet but the program does not show (TIFF, ICO,
// JPEG XL, PSD, and ISO-BMFF files other than AVIF: HEIC): bytes of a picture, not of a page.
bool IsOtherPicture(std::string_view bytes) {
  static constexpr std::array<std::string_view, 7> kSignatures = {
      std::string_view("II*\0", 4),          std::string_view("MM\0*", 4),
      std::string_view("\0\0\1\0", 4),       std::string_view("\xFF\x0A", 2),
      std::string_view("\0\0\0\x0CJXL ", 8), std::string_view("8BPS", 4),
      std::string_view("\0\0\0\x0CjP  ", 8)};
  for (std::string_view signature : kSignatures) {
    if (bytes.starts_with(signature)) return true;
  }
  // This is reached only for kNone, so any file with an ftyp box that SniffPicture did not take as
  // AVIF counts as another picture format.
  return bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp";
}

DecodedPicture DecodeStill(PictureFormat format, std::string_view bytes, int fitWidth,
                           int fitHeight) {
  switch (format) {
    case PictureFormat::kJpeg:
      return DecodeJpeg(bytes, fitWidth, fitHeight);
    case PictureFormat::kPng:
      return DecodePng(bytes, fitWidth, fitHeight);
    case PictureFormat::kGif:
      return DecodeGif(bytes, fitWidth, fitHeight);
    case PictureFormat::kWebp:
      return DecodeWebp(bytes, fitWidth, fitHeight);
    case PictureFormat::kAvif:
      return DecodeAvif(bytes, fitWidth, fitHeight);
    case PictureFormat::kBmp:
      return DecodeBmp(bytes, fitWidth, fitHeight);
    case PictureFormat::kNone:
      break;
  }
  return PictureFailure(IsOtherPicture(bytes) ? PictureFault::kFormat : PictureFault::kNoPicture);
}

bool MayBeAnimated(PictureFormat format) {
  return format == PictureFormat::kGif || format == PictureFormat::kPng ||
         format == PictureFormat::kWebp || format == PictureFormat::kAvif;
}

}  // namespace

DecodedPicture DecodeBmp(std::string_view bytes, int fitWidth, int fitHeight) {
  return FitPicture(ReadBmp(bytes), fitWidth, fitHeight);
}

DecodedPicture DecodePicture(std::string_view bytes, int fitWidth, int fitHeight) try {
  const PictureFormat format = SniffPicture(bytes);
  if (MayBeAnimated(format)) {
    std::optional<DecodedPicture> first = FirstAnimationFrame(format, bytes, fitWidth, fitHeight);
    // With no frame, the still decoder below takes the same bytes.
    if (first) return std::move(*first);
  }
  DecodedPicture picture = DecodeStill(format, bytes, fitWidth, fitHeight);
  // A decoder that came back empty without a fault is counted as damaged input, so callers can
  // rely on fault whenever the picture is empty.
  if (picture.empty() && picture.fault == PictureFault::kNone)
    picture.fault = PictureFault::kDamaged;
  // Only a still result of an animatable format is checked here, since a frame from
  // FirstAnimationFrame has already returned above.
  if (!picture.empty() && MayBeAnimated(format)) {
    picture.tooLargeToAnimate = TooLargeToAnimate(format, bytes);
  }
  return picture;
} catch (const std::bad_alloc&) {
  // A picture within the caps, on a machine short of memory.
  return PictureFailure(PictureFault::kTooLarge);
}

}  // namespace gallery
