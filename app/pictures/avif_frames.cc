// AVIF image sequences with libavif. Frames of a sequence are whole pictures (the AV1 decoder
// keeps the frames they refer to), so there is nothing to composite: each is converted to RGBA
// as it comes.

#include <avif/avif.h>

#include <cmath>
#include <new>

#include "app/pictures/animation_canvas.h"
#include "app/pictures/frame_sources.h"
#include "app/pictures/picture_fit.h"

namespace gallery {
namespace {

// The longest side libavif is let decode; a canvas within kMaxAnimationPixels can still be this
// long and thin.
constexpr std::uint32_t kMaxAvifSide = 16384;
// The AV1 decoder's own frames: up to eight it refers to and the one it makes, each of a YUV
// picture's size, 3 bytes a pixel at most at 8 bits (4:4:4), 6 at 10 or 12.
constexpr std::size_t kAv1FramesHeld = 9;

struct AvifDecoderDeleter {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using AvifDecoderPtr = std::unique_ptr<avifDecoder, AvifDecoderDeleter>;

class AvifFrames final : public FrameReader {
 public:
  AvifFrames(std::shared_ptr<const void> owner, AvifDecoderPtr decoder, int fitWidth, int fitHeight)
      : owner_(std::move(owner)),
        decoder_(std::move(decoder)),
        frameCount_(std::min(decoder_->imageCount, kMaxAnimationFrames)),
        fitWidth_(fitWidth),
        fitHeight_(fitHeight) {}

  PictureFrame Next() override;
  // libavif 0.11 does not read a sequence's repetitions: browsers play such sequences for ever.
  [[nodiscard]] int LoopCount() const override { return 0; }
  [[nodiscard]] std::size_t HeldBytes() const override {
    const avifImage* image = decoder_->image;
    const std::size_t bytesPerSample = image->depth > 8 ? 2 : 1;
    return static_cast<std::size_t>(image->width) * image->height * 3 * bytesPerSample *
           kAv1FramesHeld;
  }

 private:
  bool Convert(DecodedPicture* picture);

  std::shared_ptr<const void> owner_;
  AvifDecoderPtr decoder_;
  int frameCount_;
  int fitWidth_;
  int fitHeight_;
  int next_ = 0;
  bool broken_ = false;
};

PictureFrame AvifFrames::Next() try {
  if (broken_) return FaultyFrame(PictureFault::kDamaged, 0);
  if (next_ >= frameCount_) {
    if (avifDecoderReset(decoder_.get()) != AVIF_RESULT_OK) {
      broken_ = true;
      return FaultyFrame(PictureFault::kDamaged, 0);
    }
    next_ = 0;
  }
  PictureFrame frame;
  if (avifDecoderNextImage(decoder_.get()) != AVIF_RESULT_OK || !Convert(&frame.picture)) {
    // A damaged frame is told once; from then on the animation plays the frames before it.
    broken_ = next_ == 0;
    frameCount_ = next_;
    return FaultyFrame(PictureFault::kDamaged, next_);
  }
  frame.picture = FitPicture(std::move(frame.picture), fitWidth_, fitHeight_);
  frame.index = next_++;
  frame.delayMs = PlayedDelayMs(std::llround(decoder_->imageTiming.duration * 1000.0));
  return frame;
} catch (const std::bad_alloc&) {
  return FaultyFrame(PictureFault::kTooLarge, next_);
}

bool AvifFrames::Convert(DecodedPicture* picture) {
  const avifImage* image = decoder_->image;
  if (static_cast<std::uint64_t>(image->width) * image->height > kMaxAnimationPixels) return false;
  picture->width = static_cast<int>(image->width);
  picture->height = static_cast<int>(image->height);
  picture->rgba.resize(static_cast<std::size_t>(image->width) * image->height * 4);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.depth = 8;
  rgb.pixels = picture->rgba.data();
  rgb.rowBytes = image->width * 4;
  return avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK;
}

// A decoder that has parsed the boxes of an image sequence of 2+ frames within sizeLimit pixels,
// or null. Parsing reads the sample table, not one AV1 frame.
AvifDecoderPtr ParsedSequence(std::string_view bytes, std::uint64_t sizeLimit) {
  AvifDecoderPtr decoder(avifDecoderCreate());
  if (!decoder) return nullptr;
  decoder->maxThreads = 1;
  decoder->imageSizeLimit = static_cast<std::uint32_t>(sizeLimit);
  decoder->imageDimensionLimit = kMaxAvifSide;
  decoder->strictFlags = AVIF_STRICT_DISABLED;  // browsers show files a strict reader refuses
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  if (avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             bytes.size()) != AVIF_RESULT_OK ||
      avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || decoder->imageCount < 2) {
    return nullptr;
  }
  return decoder;
}

}  // namespace

std::unique_ptr<FrameReader> OpenAvifFrames(std::string_view bytes,
                                            std::shared_ptr<const void> owner, int fitWidth,
                                            int fitHeight) {
  AvifDecoderPtr decoder = ParsedSequence(bytes, kMaxAnimationPixels);
  if (!decoder) return nullptr;
  if (static_cast<std::uint64_t>(decoder->image->width) * decoder->image->height >
      kMaxAnimationPixels) {
    return nullptr;
  }
  return std::make_unique<AvifFrames>(std::move(owner), std::move(decoder), fitWidth, fitHeight);
}

std::optional<PictureSize> AvifAnimationCanvas(std::string_view bytes) {
  const AvifDecoderPtr decoder = ParsedSequence(bytes, kMaxPicturePixels);
  if (!decoder) return std::nullopt;
  return PictureSize{static_cast<int>(decoder->image->width),
                     static_cast<int>(decoder->image->height)};
}

}  // namespace gallery
