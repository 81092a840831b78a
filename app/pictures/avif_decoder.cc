// AVIF through libavif (with dav1d, as Debian builds it). AV1 has no scaled decoding: the
// picture is decoded whole, then fitted. An image sequence that FirstAnimationFrame does not play
// shows its first picture.
#include <avif/avif.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/pictures/colour_profile.h"
#include "app/pictures/exif_orientation.h"
#include "app/pictures/picture_fit.h"
#include "app/pictures/still_decoders.h"
#include "app/pictures/stored_look.h"

namespace gallery {
namespace {

struct DecoderDeleter {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

// JPEG's largest side: no AVIF a browser meets is longer, and a longer one is refused early.
constexpr std::uint32_t kMaxAvifSide = 65535;

PictureFault FaultOf(avifResult result) {
  switch (result) {
    case AVIF_RESULT_OK:
      return PictureFault::kNone;
    case AVIF_RESULT_OUT_OF_MEMORY:
      return PictureFault::kTooLarge;
    case AVIF_RESULT_UNSUPPORTED_DEPTH:
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
    case AVIF_RESULT_NOT_IMPLEMENTED:
      return PictureFault::kFormat;
    default:
      return PictureFault::kDamaged;
  }
}

// The EXIF orientations that do what irot (a quarter turn anticlockwise, `angle` times) and then
// imir (mode 0: top and bottom exchanged; 1: left and right) do; 1 when a box is absent.
int RotationOrientation(const avifImage& image) {
  if (!(image.transformFlags & AVIF_TRANSFORM_IROT)) return 1;
  static constexpr int kByAngle[] = {1, 8, 3, 6};
  return kByAngle[image.irot.angle & 3];
}
int MirrorOrientation(const avifImage& image) {
  if (!(image.transformFlags & AVIF_TRANSFORM_IMIR)) return 1;
  return image.imir.mode == 0 ? 4 : 2;
}

// An AV1 picture costs far more than its RGBA while it decodes: dav1d's frame (up to six bytes a
// pixel at 12 bits and 4:4:4), libavif's planes, then the RGBA. A 4096 square (16.7 megapixels,
// more than a phone's 12 MP photo) keeps one decode near 270 MB at worst; 50 MP would pass 800.
constexpr std::uint64_t kMaxAvifPixels = 4096 * 4096;

using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

// A decoder that has parsed bytes' boxes (nothing decoded yet); null when none could be made.
// The bytes must outlive it.
Decoder Parsed(std::string_view bytes, avifResult& result) {
  Decoder decoder(avifDecoderCreate());
  if (!decoder) return nullptr;
  decoder->maxThreads = 1;  // the pictures already decode side by side on the worker pool
  // Checked by libavif against the container's sizes, grids included, and by dav1d against the
  // frame's, before either allocates pixels.
  decoder->imageSizeLimit = static_cast<std::uint32_t>(kMaxAvifPixels);
  decoder->imageDimensionLimit = kMaxAvifSide;
  // Browsers show files that leave out boxes the format asks for (pixi, a clap's exactness).
  decoder->strictFlags = AVIF_STRICT_DISABLED;
  decoder->ignoreExif = AVIF_TRUE;  // AVIF's orientation is in irot and imir, not in EXIF
  decoder->ignoreXMP = AVIF_TRUE;
  result = avifDecoderSetIOMemory(
      decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (result == AVIF_RESULT_OK) result = avifDecoderParse(decoder.get());
  return decoder;
}

// Why the boxes could not be parsed. libavif refuses a picture or a grid above imageSizeLimit with
// the result it gives broken boxes; only its diagnostic tells the two apart.
PictureFault ParseFault(const avifDecoder& decoder, avifResult result) {
  if ((result == AVIF_RESULT_BMFF_PARSE_FAILED || result == AVIF_RESULT_INVALID_IMAGE_GRID) &&
      std::string_view(decoder.diag.error).find("too large") != std::string_view::npos) {
    return PictureFault::kTooLarge;
  }
  return FaultOf(result);
}

}  // namespace

StoredLook AvifLook(std::string_view bytes) {
  avifResult result = AVIF_RESULT_OK;
  const Decoder decoder = Parsed(bytes, result);
  if (!decoder || result != AVIF_RESULT_OK) return {};
  const avifImage& image = *decoder->image;
  return {image.icc.size == 0
              ? std::string()
              : std::string(reinterpret_cast<const char*>(image.icc.data), image.icc.size),
          RotationOrientation(image), MirrorOrientation(image)};
}

DecodedPicture DecodeAvif(std::string_view bytes, int fitWidth, int fitHeight) {
  avifResult result = AVIF_RESULT_OK;
  const Decoder decoder = Parsed(bytes, result);
  if (!decoder) return PictureFailure(PictureFault::kTooLarge);
  if (result != AVIF_RESULT_OK) return PictureFailure(ParseFault(*decoder, result));
  result = avifDecoderNextImage(decoder.get());
  if (result != AVIF_RESULT_OK) return PictureFailure(FaultOf(result));
  const avifImage& image = *decoder->image;
  if (static_cast<std::uint64_t>(image.width) * image.height > kMaxAvifPixels) {
    return PictureFailure(PictureFault::kTooLarge);
  }
  DecodedPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, &image);
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.depth = 8;  // 10- and 12-bit pictures are brought down to 8 bits by libavif
  rgb.pixels = picture.rgba.data();
  rgb.rowBytes = image.width * 4;
  result = avifImageYUVToRGB(&image, &rgb);
  if (result != AVIF_RESULT_OK) return PictureFailure(FaultOf(result));
  const std::string iccProfile =
      image.icc.size == 0
          ? std::string()
          : std::string(reinterpret_cast<const char*>(image.icc.data), image.icc.size);
  const int rotation = RotationOrientation(image), mirror = MirrorOrientation(image);
  const bool swap = OrientationSwapsSides(rotation);
  picture =
      FitPicture(std::move(picture), swap ? fitHeight : fitWidth, swap ? fitWidth : fitHeight);
  picture = Oriented(Oriented(std::move(picture), rotation), mirror);
  ConvertToSrgb(iccProfile, picture);
  return picture;
}

}  // namespace gallery
