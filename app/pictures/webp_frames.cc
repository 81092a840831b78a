// Animated WebP frames with libwebpdemux's WebPAnimDecoder, which composites them itself. The
// reader holds the decoder: its two canvases (the frame and the one before, disposed) and the
// demuxer's frame index.

#include <webp/demux.h>

#include <algorithm>
#include <new>

#include "app/pictures/animation_canvas.h"
#include "app/pictures/frame_sources.h"
#include "app/pictures/picture_fit.h"

namespace gallery {
namespace {

// The demuxer's record of one frame, roughly.
constexpr std::size_t kDemuxBytesPerFrame = 128;

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// Plays an animated WebP one composited canvas at a time and wraps back to the first frame on its
// own. A fault comes back as a faulty frame.
class WebpFrames final : public FrameReader {
 public:
  // Takes ownership of decoder. The loop count is clamped to the int range and the frame count to
  // kMaxAnimationFrames, so frames past that cap are never played.
  WebpFrames(std::shared_ptr<const void> owner, WebPAnimDecoder* decoder, const WebPAnimInfo& info,
             int fitWidth, int fitHeight)
      : owner_(std::move(owner)),
        decoder_(decoder),
        width_(static_cast<int>(info.canvas_width)),
        height_(static_cast<int>(info.canvas_height)),
        loopCount_(static_cast<int>(std::min<std::uint32_t>(info.loop_count, 0x7FFFFFFF))),
        frameCount_(
            static_cast<int>(std::min<std::uint32_t>(info.frame_count, kMaxAnimationFrames))),
        fitWidth_(fitWidth),
        fitHeight_(fitHeight) {}

  PictureFrame Next() override;
  [[nodiscard]] int LoopCount() const override { return loopCount_; }
  // Two RGBA canvases at 4 bytes a pixel, plus a rough demuxer record for each frame. A 500 × 400
  // canvas of 10 frames counts 500 × 400 × 8 + 10 × 128 = 1,601,280 bytes.
  [[nodiscard]] std::size_t HeldBytes() const override {
    return static_cast<std::size_t>(width_) * height_ * 4 * 2 +
           static_cast<std::size_t>(frameCount_) * kDemuxBytesPerFrame;
  }

 private:
  // Declared before decoder_, so it is destroyed after it: whatever it keeps alive outlives the
  // decoder reading the bytes.
  std::shared_ptr<const void> owner_;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder_;
  int width_;
  int height_;
  int loopCount_;
  int frameCount_;
  int fitWidth_;
  int fitHeight_;
  int next_ = 0;
  // Each delay is the step between successive timestamps: 100 then 250 passes 150 to
  // PlayedDelayMs.
  int lastTimestamp_ = 0;
  bool broken_ = false;
};

PictureFrame WebpFrames::Next() try {
  // Set only when the very first frame fails to decode; every later call then repeats the fault at
  // index 0.
  if (broken_) return FaultyFrame(PictureFault::kDamaged, 0);
  // Past the last playable frame, or when libwebp has no frames left, the decoder is reset and
  // playback starts over at frame 0.
  if (next_ >= frameCount_ || !WebPAnimDecoderHasMoreFrames(decoder_.get())) {
    WebPAnimDecoderReset(decoder_.get());
    next_ = 0;
    lastTimestamp_ = 0;
  }
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder_.get(), &canvas, &timestamp)) {
    // A damaged frame is told once; from then on the animation plays the frames before it.
    broken_ = next_ == 0;
    // Shortens the animation so the next call wraps: a failure at next_ 3 leaves frames 0 to 2 to
    // loop.
    frameCount_ = next_;
    return FaultyFrame(PictureFault::kDamaged, next_);
  }
  PictureFrame frame;
  frame.picture.width = width_;
  frame.picture.height = height_;
  // Copied out because the canvas belongs to the decoder and stays valid only until the next
  // GetNext, Reset or Delete. The copy is fitted afterwards, from full canvas size.
  frame.picture.rgba.assign(canvas, canvas + static_cast<std::size_t>(width_) * height_ * 4);
  frame.picture = FitPicture(std::move(frame.picture), fitWidth_, fitHeight_);
  frame.index = next_++;
  frame.delayMs = PlayedDelayMs(static_cast<std::int64_t>(timestamp) - lastTimestamp_);
  lastTimestamp_ = timestamp;
  return frame;
} catch (const std::bad_alloc&) {
  return FaultyFrame(PictureFault::kTooLarge, next_);
}

}  // namespace

// Reads the canvas size from chunk headers. Gives nullopt when the bytes do not demux, lack the
// animation flag or hold fewer than two frames.
std::optional<PictureSize> WebpAnimationCanvas(std::string_view bytes) {
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  // The demuxer reads chunk headers only.
  WebPDemuxer* demux = WebPDemux(&data);
  if (demux == nullptr) return std::nullopt;
  const auto width = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
  const auto height = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
  const std::uint32_t frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
  const bool animated = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
  WebPDemuxDelete(demux);
  if (!animated || frames < 2) return std::nullopt;
  return PictureSize{width, height};
}

std::unique_ptr<FrameReader> OpenWebpFrames(std::string_view bytes,
                                            std::shared_ptr<const void> owner, int fitWidth,
                                            int fitHeight) {
  // Worth a decoder, whose canvases cost 8 bytes a pixel, only within the cap.
  const std::optional<PictureSize> canvas = WebpAnimationCanvas(bytes);
  if (!canvas || static_cast<std::uint64_t>(canvas->width) * canvas->height > kMaxAnimationPixels) {
    return nullptr;
  }
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
  options.color_mode = MODE_RGBA;  // not premultiplied, as DecodedPicture is
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return nullptr;
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder, &info)) {
    // Not yet owned by a reader, so deleted here.
    WebPAnimDecoderDelete(decoder);
    return nullptr;
  }
  return std::make_unique<WebpFrames>(std::move(owner), decoder, info, fitWidth, fitHeight);
}

}  // namespace gallery
