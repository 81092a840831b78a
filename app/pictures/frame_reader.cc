#include "app/pictures/frame_reader.h"

#include <new>

#include "app/pictures/animation_first_frame.h"
#include "app/pictures/colour_profile.h"
#include "app/pictures/exif_orientation.h"
#include "app/pictures/frame_sources.h"
#include "app/pictures/stored_look.h"

namespace gallery {
namespace {

// Frames upright and in sRGB, as the still decoders give their pictures.
class LookedFrames final : public FrameReader {
 public:
  LookedFrames(std::unique_ptr<FrameReader> frames, StoredLook look)
      : frames_(std::move(frames)), look_(std::move(look)) {}

  PictureFrame Next() override {
    PictureFrame frame = frames_->Next();
    if (frame.picture.empty()) return frame;
    frame.picture = Oriented(Oriented(std::move(frame.picture), look_.orientation), look_.mirror);
    ConvertToSrgb(look_.iccProfile, frame.picture);
    return frame;
  }
  [[nodiscard]] int LoopCount() const override { return frames_->LoopCount(); }
  [[nodiscard]] std::size_t HeldBytes() const override { return frames_->HeldBytes(); }

 private:
  std::unique_ptr<FrameReader> frames_;
  StoredLook look_;
};

std::unique_ptr<FrameReader> OpenPlain(PictureFormat format, std::string_view bytes,
                                       std::shared_ptr<const void> owner, int fitWidth,
                                       int fitHeight) {
  switch (format) {
    case PictureFormat::kGif:
      return OpenGifFrames(bytes, std::move(owner), fitWidth, fitHeight);
    case PictureFormat::kPng:
      return OpenApngFrames(bytes, std::move(owner), fitWidth, fitHeight);
    case PictureFormat::kWebp:
      return OpenWebpFrames(bytes, std::move(owner), fitWidth, fitHeight);
    case PictureFormat::kAvif:
      return OpenAvifFrames(bytes, std::move(owner), fitWidth, fitHeight);
    default:
      return nullptr;
  }
}

std::unique_ptr<FrameReader> OpenFormat(PictureFormat format, std::string_view bytes,
                                        std::shared_ptr<const void> owner, int fitWidth,
                                        int fitHeight) try {
  std::unique_ptr<FrameReader> frames = OpenPlain(format, bytes, owner, fitWidth, fitHeight);
  if (!frames) return nullptr;  // most pictures: their look is the still decoder's business
  StoredLook look = LookOf(format, bytes);
  if (look.plain()) return frames;
  // A quarter turn swaps which side must cover which.
  if (OrientationSwapsSides(look.orientation) != OrientationSwapsSides(look.mirror)) {
    frames = OpenPlain(format, bytes, std::move(owner), fitHeight, fitWidth);
    if (!frames) return nullptr;
  }
  return std::make_unique<LookedFrames>(std::move(frames), std::move(look));
} catch (const std::bad_alloc&) {
  return nullptr;  // a canvas within the cap, on a machine short of memory
}

}  // namespace

std::unique_ptr<FrameReader> OpenFrames(std::shared_ptr<const HeldData> bytes, int fitWidth,
                                        int fitHeight) {
  if (!bytes) return nullptr;
  const std::string_view view = bytes->view();
  return OpenFormat(SniffPicture(view), view, std::move(bytes), fitWidth, fitHeight);
}

DecodedPicture DecodeFrame(std::shared_ptr<const HeldData> bytes, int index) try {
  const std::unique_ptr<FrameReader> reader = OpenFrames(std::move(bytes), 0, 0);
  if (!reader || index < 0) return {};
  // Each frame is drawn over what the ones before it left: read up to it. A reader starts again
  // at 0 after its last frame.
  for (int read = 0; read <= index; ++read) {
    PictureFrame frame = reader->Next();
    if (frame.picture.empty() || frame.index != read) return {};
    if (read == index) return std::move(frame.picture);
  }
  return {};
} catch (const std::bad_alloc&) {
  return {};
}

StoredLook LookOf(PictureFormat format, std::string_view bytes) {
  switch (format) {
    case PictureFormat::kPng:
      return PngLook(bytes);
    case PictureFormat::kWebp:
      return WebpLook(bytes);
    case PictureFormat::kAvif:
      return AvifLook(bytes);
    default:
      return {};
  }
}

bool TooLargeToAnimate(PictureFormat format, std::string_view bytes) try {
  std::optional<PictureSize> canvas;
  switch (format) {
    case PictureFormat::kGif:
      canvas = GifAnimationCanvas(bytes);
      break;
    case PictureFormat::kPng:
      canvas = ApngAnimationCanvas(bytes);
      break;
    case PictureFormat::kWebp:
      canvas = WebpAnimationCanvas(bytes);
      break;
    case PictureFormat::kAvif:
      canvas = AvifAnimationCanvas(bytes);
      break;
    default:
      break;
  }
  return canvas && static_cast<std::uint64_t>(canvas->width) * canvas->height > kMaxAnimationPixels;
} catch (const std::bad_alloc&) {
  return false;
}

std::optional<DecodedPicture> FirstAnimationFrame(PictureFormat format, std::string_view bytes,
                                                  int fitWidth, int fitHeight) {
  // The reader lives within this call, and so do the bytes: nothing to keep alive.
  const std::unique_ptr<FrameReader> reader =
      OpenFormat(format, bytes, nullptr, fitWidth, fitHeight);
  if (!reader) return std::nullopt;
  PictureFrame first = reader->Next();
  // A first frame that cannot be decoded leaves the bytes to the still decoder, which shows
  // what it can (an APNG's default image) or says why not.
  if (first.picture.empty()) return std::nullopt;
  first.picture.animated = true;
  return std::move(first.picture);
}

}  // namespace gallery
