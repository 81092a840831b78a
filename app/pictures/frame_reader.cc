#include "app/pictures/frame_reader.h"

#include <new>

#include "app/pictures/animation_first_frame.h"
#include "app/pictures/frame_sources.h"

namespace gallery {
namespace {

std::unique_ptr<FrameReader> OpenFormat(PictureFormat format, std::string_view bytes,
                                        std::shared_ptr<const void> owner, int fitWidth,
                                        int fitHeight) try {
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
} catch (const std::bad_alloc&) {
  return nullptr;  // a canvas within the cap, on a machine short of memory
}

}  // namespace

std::unique_ptr<FrameReader> OpenFrames(std::shared_ptr<const Bytes> bytes, int fitWidth,
                                        int fitHeight) {
  if (!bytes) return nullptr;
  const std::string_view view = bytes->view();
  return OpenFormat(SniffPicture(view), view, std::move(bytes), fitWidth, fitHeight);
}

DecodedPicture DecodeFrame(std::shared_ptr<const Bytes> bytes, int index) try {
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
