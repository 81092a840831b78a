// GIF frames with giflib, streamed record by record: a reader never holds more than the canvas, a
// copy of the area a "restore to previous" frame covers, and giflib's decoder state.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "app/pictures/animation_canvas.h"
#include "app/pictures/animation_first_frame.h"
#include "app/pictures/frame_sources.h"

namespace gallery {
namespace {

// giflib's decoder: its LZW tables (about 24 KB), the record and two colour tables at most.
constexpr std::size_t kGiflibStateBytes = 32 * 1024;

struct MemorySource {
  std::string_view bytes;
  std::size_t pos = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<MemorySource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                              source->bytes.size() - source->pos);
  std::memcpy(out, source->bytes.data() + source->pos, n);
  source->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

GifFile OpenGifStream(MemorySource* source) {
  source->pos = 0;
  int error = 0;
  return GifFile(DGifOpen(source, ReadMemory, &error));
}

// giflib keeps a record of every image descriptor it reads, with a copy of its colour table: a
// reader streaming thousands of frames drops them as it goes. DGifCloseFile frees ImageCount
// records, so the count goes back to 0 with them.
void ForgetSavedImages(GifFileType* gif) {
  GifFreeSavedImages(gif);
  gif->ImageCount = 0;
}

bool SkipImageData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block != nullptr) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// How many times a GIF plays by its NETSCAPE2.0 loop count, as browsers read it: absent, once;
// 0, for ever; n, n repetitions after the first play.
int PlaysFromLoopCount(int loopCount) {
  return loopCount < 0 ? 1 : loopCount == 0 ? 0 : loopCount + 1;
}

// Reads one extension; a Graphics Control Extension fills gcb, a looping one loopCount.
bool ReadExtension(GifFileType* gif, GraphicsControlBlock* gcb, int* loopCount) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  bool looping = false;
  for (bool first = true; block != nullptr; first = false) {
    if (first && code == GRAPHICS_EXT_FUNC_CODE) {
      DGifExtensionToGCB(block[0], block + 1, gcb);
    } else if (first && code == APPLICATION_EXT_FUNC_CODE) {
      looping = block[0] == 11 && (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                                   std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    } else if (looping && block[0] >= 3 && block[1] == 1) {
      *loopCount = block[2] | block[3] << 8;
      looping = false;
    }
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

GraphicsControlBlock NoGraphicsControl() {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  return gcb;
}

// What a quick pass over the records says: the canvas, the loop count, whether the images wanted
// are there. Image data is skipped, not decoded.
struct GifScan {
  bool opened = false;
  int width = 0;
  int height = 0;
  int images = 0;
  int loopCount = -1;
};

GifScan ScanGif(std::string_view bytes, int imagesWanted) {
  GifScan scan;
  MemorySource source{bytes};
  GifFile gif = OpenGifStream(&source);
  if (!gif) return scan;
  scan.opened = true;
  scan.width = gif->SWidth;
  scan.height = gif->SHeight;
  GraphicsControlBlock gcb = NoGraphicsControl();
  for (GifRecordType type; DGifGetRecordType(gif.get(), &type) != GIF_ERROR;) {
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), &gcb, &scan.loopCount)) break;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
      ForgetSavedImages(gif.get());
      if (scan.images == 0 && (scan.width == 0 || scan.height == 0)) {
        // No screen size: browsers take the first frame's extent.
        scan.width = gif->Image.Left + gif->Image.Width;
        scan.height = gif->Image.Top + gif->Image.Height;
      }
      if (++scan.images >= imagesWanted || !SkipImageData(gif.get())) break;
    } else {
      break;
    }
  }
  return scan;
}

class GifFrames final : public FrameReader {
 public:
  GifFrames(std::string_view bytes, std::shared_ptr<const void> owner, const GifScan& scan,
            std::uint64_t maxFramePixels, int fitWidth, int fitHeight)
      : owner_(std::move(owner)),
        source_{bytes},
        canvas_(scan.width, scan.height),
        maxFramePixels_(maxFramePixels),
        loopCount_(PlaysFromLoopCount(scan.loopCount)),
        fitWidth_(fitWidth),
        fitHeight_(fitHeight) {}

  PictureFrame Next() override;
  [[nodiscard]] int LoopCount() const override { return loopCount_; }
  [[nodiscard]] std::size_t HeldBytes() const override {
    return canvas_.HeldBytes() + line_.capacity() + kGiflibStateBytes;
  }

 private:
  enum class Step { kFrame, kEnd, kDamaged, kTooLarge };
  enum class Disposal { kKeep, kClear, kRestore };

  bool Restart();
  Step ReadFrame(int* delayMs);
  Step DrawImage(const GraphicsControlBlock& gcb);
  bool DrawRows(const GifImageDesc& desc, const ColorMapObject& map, int transparent);
  void Dispose();

  std::shared_ptr<const void> owner_;
  MemorySource source_;
  GifFile gif_;
  AnimationCanvas canvas_;
  std::uint64_t maxFramePixels_;
  int loopCount_;
  int fitWidth_;
  int fitHeight_;
  int next_ = 0;                               // index of the frame Next gives
  int frameCount_ = 0;                         // frames a pass has, once a pass has ended
  PictureFault broken_ = PictureFault::kNone;  // the first frame's fault, for good
  Disposal disposal_ = Disposal::kKeep;        // what the frame shown last leaves behind
  FrameRect disposalRect_;
  std::vector<GifPixelType> line_;
};

bool GifFrames::Restart() {
  gif_.reset();
  gif_ = OpenGifStream(&source_);
  canvas_.Clear();
  disposal_ = Disposal::kKeep;
  next_ = 0;
  return gif_ != nullptr;
}

PictureFrame GifFrames::Next() try {
  if (broken_ != PictureFault::kNone) return FaultyFrame(broken_, 0);
  const bool passEnded = frameCount_ > 0 && next_ >= frameCount_;
  if ((!gif_ || passEnded || next_ >= kMaxAnimationFrames) && !Restart()) {
    broken_ = PictureFault::kDamaged;
    return FaultyFrame(broken_, 0);
  }
  int delayMs = 100;
  Step step = ReadFrame(&delayMs);
  if (step == Step::kEnd && next_ > 0) {
    frameCount_ = next_;
    step = Restart() ? ReadFrame(&delayMs) : Step::kDamaged;
  }
  if (step != Step::kFrame) {
    const PictureFault fault =
        step == Step::kTooLarge ? PictureFault::kTooLarge : PictureFault::kDamaged;
    // A damaged frame is told once; from then on the animation plays the frames before it.
    if (next_ == 0) broken_ = fault;
    frameCount_ = next_;
    const int index = next_;
    gif_.reset();
    return FaultyFrame(fault, index);
  }
  PictureFrame frame;
  frame.picture = canvas_.Snapshot(fitWidth_, fitHeight_);
  frame.index = next_++;
  frame.delayMs = delayMs;
  return frame;
} catch (const std::bad_alloc&) {
  gif_.reset();
  return FaultyFrame(PictureFault::kTooLarge, next_);
}

GifFrames::Step GifFrames::ReadFrame(int* delayMs) {
  GraphicsControlBlock gcb = NoGraphicsControl();
  int ignoredLoopCount = 0;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) {
      // Bytes that end where a record would start only lack the trailer.
      return source_.pos == source_.bytes.size() ? Step::kEnd : Step::kDamaged;
    }
    if (type == TERMINATE_RECORD_TYPE) return Step::kEnd;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif_.get(), &gcb, &ignoredLoopCount)) return Step::kDamaged;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return Step::kDamaged;
    *delayMs = PlayedDelayMs(static_cast<std::int64_t>(gcb.DelayTime) * 10);
    return DrawImage(gcb);
  }
}

void GifFrames::Dispose() {
  if (disposal_ == Disposal::kClear) canvas_.ClearRect(disposalRect_);  // transparent, as browsers
  if (disposal_ == Disposal::kRestore) canvas_.RestoreSaved();
  disposal_ = Disposal::kKeep;
}

GifFrames::Step GifFrames::DrawImage(const GraphicsControlBlock& gcb) {
  if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) return Step::kDamaged;
  ForgetSavedImages(gif_.get());
  const GifImageDesc desc = gif_->Image;
  if (static_cast<std::uint64_t>(desc.Width) * desc.Height > maxFramePixels_) {
    return Step::kTooLarge;
  }
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif_->SColorMap;
  if (map == nullptr) return Step::kDamaged;
  Dispose();
  const FrameRect rect{desc.Left, desc.Top, desc.Width, desc.Height};
  // Some encoders wrote 4 for "restore to previous"; browsers take it so.
  const bool restore = gcb.DisposalMode == DISPOSE_PREVIOUS || gcb.DisposalMode == 4;
  if (restore) canvas_.SaveRect(rect);
  const bool drawn = desc.Width > 0 && desc.Height > 0 ? DrawRows(desc, *map, gcb.TransparentColor)
                                                       : SkipImageData(gif_.get());
  if (!drawn) return Step::kDamaged;
  disposal_ = restore                                  ? Disposal::kRestore
              : gcb.DisposalMode == DISPOSE_BACKGROUND ? Disposal::kClear
                                                       : Disposal::kKeep;
  disposalRect_ = rect;
  return Step::kFrame;
}

bool GifFrames::DrawRows(const GifImageDesc& desc, const ColorMapObject& map, int transparent) {
  // Indexes past the colour table, like the transparent one, leave the canvas as it is.
  std::array<std::array<std::uint8_t, 4>, 256> colours{};
  for (int i = 0; i < std::min(map.ColorCount, 256); ++i) {
    colours[i] = {map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue, 255};
  }
  if (transparent >= 0 && transparent < 256) colours[transparent] = {0, 0, 0, 0};
  line_.resize(static_cast<std::size_t>(desc.Width));
  const FrameRect clip = canvas_.Clip({desc.Left, desc.Top, desc.Width, desc.Height});
  auto drawRow = [&](int row) {
    if (DGifGetLine(gif_.get(), line_.data(), desc.Width) == GIF_ERROR) return false;
    const std::int64_t y = desc.Top + row;
    if (y < clip.y || y >= clip.y + clip.height) return true;
    for (std::int64_t x = clip.x; x < clip.x + clip.width; ++x) {
      canvas_.Put(static_cast<int>(x), static_cast<int>(y), colours[line_[x - desc.Left]].data(),
                  /*over=*/true);
    }
    return true;
  };
  if (!desc.Interlace) {
    for (int row = 0; row < desc.Height; ++row) {
      if (!drawRow(row)) return false;
    }
    return true;
  }
  // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
  // every 2nd from 1.
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStart[pass]; row < desc.Height; row += kStep[pass]) {
      if (!drawRow(row)) return false;
    }
  }
  return true;
}

// A reader over a GIF whose canvas is within maxCanvasPixels and that has imagesWanted images,
// or null with why in *fault (kNone: a still GIF asked to animate).
std::unique_ptr<GifFrames> OpenGif(std::string_view bytes, std::shared_ptr<const void> owner,
                                   std::uint64_t maxCanvasPixels, int imagesWanted, int fitWidth,
                                   int fitHeight, PictureFault* fault) {
  const GifScan scan = ScanGif(bytes, imagesWanted);
  *fault = PictureFault::kDamaged;
  if (!scan.opened || scan.images == 0 || scan.width <= 0 || scan.height <= 0) return nullptr;
  *fault = PictureFault::kNone;
  if (scan.images < imagesWanted) return nullptr;
  if (static_cast<std::uint64_t>(scan.width) * scan.height > maxCanvasPixels) {
    *fault = PictureFault::kTooLarge;
    return nullptr;
  }
  return std::make_unique<GifFrames>(bytes, std::move(owner), scan, maxCanvasPixels, fitWidth,
                                     fitHeight);
}

}  // namespace

std::unique_ptr<FrameReader> OpenGifFrames(std::string_view bytes,
                                           std::shared_ptr<const void> owner, int fitWidth,
                                           int fitHeight) {
  PictureFault fault = PictureFault::kNone;
  return OpenGif(bytes, std::move(owner), kMaxAnimationPixels, 2, fitWidth, fitHeight, &fault);
}

std::optional<PictureSize> GifAnimationCanvas(std::string_view bytes) {
  const GifScan scan = ScanGif(bytes, 2);
  if (scan.images < 2) return std::nullopt;
  return PictureSize{scan.width, scan.height};
}

DecodedPicture DecodeGif(std::string_view bytes, int fitWidth, int fitHeight) try {
  PictureFault fault = PictureFault::kNone;
  const std::unique_ptr<GifFrames> reader =
      OpenGif(bytes, nullptr, kMaxPicturePixels, 1, fitWidth, fitHeight, &fault);
  if (!reader) {
    DecodedPicture none;
    none.fault = fault;
    return none;
  }
  return reader->Next().picture;
} catch (const std::bad_alloc&) {
  DecodedPicture none;
  none.fault = PictureFault::kTooLarge;
  return none;
}

}  // namespace gallery
