// APNG frames. Debian's libpng reads no APNG chunks, so the reader walks the chunks itself and
// hands libpng each frame as a PNG of its own: the IHDR at the frame's size, the chunks every
// frame shares (palette, transparency, colour), its fdAT data as IDAT. The reader keeps the
// canvas, the area a "previous" frame covers and an index of where each frame's chunks lie.

#include <png.h>
#include <zlib.h>

#include <new>
#include <optional>

#include "app/pictures/animation_canvas.h"
#include "app/pictures/frame_sources.h"

namespace gallery {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
constexpr std::size_t kMaxSharedChunks = 16;

constexpr std::uint32_t Tag(const char (&name)[5]) {
  return static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
         static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
}

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t Read16(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

void Append32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift & 0xFF));
}

struct Chunk {
  std::uint32_t type = 0;
  std::string_view data;
  std::string_view whole;  // length, type, data and CRC
};

// The chunk at pos, or nullopt where the bytes end before it does.
std::optional<Chunk> ChunkAt(std::string_view bytes, std::size_t pos) {
  if (pos > bytes.size() || bytes.size() - pos < 12) return std::nullopt;
  const std::uint32_t length = Read32(bytes, pos);
  if (length > 0x7FFFFFFF || bytes.size() - pos - 12 < length) return std::nullopt;
  return Chunk{Read32(bytes, pos + 4), bytes.substr(pos + 8, length),
               bytes.substr(pos, length + 12)};
}

bool CrcMatches(const Chunk& chunk) {
  const auto* typeAndData = reinterpret_cast<const Bytef*>(chunk.whole.data() + 4);
  const uLong crc = crc32(0L, typeAndData, static_cast<uInt>(chunk.data.size() + 4));
  return crc == Read32(chunk.whole, chunk.whole.size() - 4);
}

void AppendChunk(std::string& out, const char (&type)[5], std::string_view data) {
  Append32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.append(type, 4);
  out.append(data);
  Append32(out,
           static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(out.data() + typeAt),
                                            static_cast<uInt>(data.size() + 4))));
}

enum : std::uint8_t { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum : std::uint8_t { kBlendSource = 0, kBlendOver = 1 };

struct ApngFrame {
  FrameRect rect;
  int delayMs = 100;
  std::uint8_t dispose = kDisposeNone;
  std::uint8_t blend = kBlendSource;
  bool fromIdat = false;      // the default image is this frame's data
  std::size_t dataBegin = 0;  // the chunks after its fcTL, up to the next fcTL
  std::size_t dataEnd = 0;
};

struct ApngLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string_view ihdr;
  std::vector<std::string_view> shared;
  std::vector<ApngFrame> frames;
  int plays = 0;
};

// What walking the chunks has found so far.
struct LayoutWalk {
  ApngLayout layout;
  std::uint32_t claimedFrames = 0;  // acTL's count; 0 until one is read
  std::uint32_t sequence = 0;
  bool idatSeen = false;
  bool idatEnded = false;
  bool complete = false;
};

// Reads an fcTL into a new frame; false for one that breaks the rules.
bool AddFrame(LayoutWalk& walk, const Chunk& chunk, std::size_t next) {
  const std::string_view d = chunk.data;
  if (d.size() != 26 || !CrcMatches(chunk) || Read32(d, 0) != walk.sequence++) return false;
  ApngFrame frame;
  frame.rect = {Read32(d, 12), Read32(d, 16), Read32(d, 4), Read32(d, 8)};
  const std::uint32_t num = Read16(d, 20), den = Read16(d, 22);
  frame.delayMs = PlayedDelayMs(static_cast<std::int64_t>(num) * 1000 / (den == 0 ? 100 : den));
  frame.dispose = static_cast<std::uint8_t>(d[24]);
  frame.blend = static_cast<std::uint8_t>(d[25]);
  const ApngLayout& l = walk.layout;
  const FrameRect& r = frame.rect;
  if (r.width == 0 || r.height == 0 || r.x + r.width > l.width || r.y + r.height > l.height ||
      frame.dispose > kDisposePrevious || frame.blend > kBlendOver) {
    return false;
  }
  frame.fromIdat = !walk.idatSeen;
  if (frame.fromIdat && (r.x != 0 || r.y != 0 || r.width != l.width || r.height != l.height)) {
    return false;
  }
  if (walk.layout.frames.empty() && frame.dispose == kDisposePrevious) {
    frame.dispose = kDisposeBackground;  // nothing came before the first frame
  }
  if (!walk.layout.frames.empty()) walk.layout.frames.back().dataEnd = next - chunk.whole.size();
  frame.dataBegin = next;
  walk.layout.frames.push_back(frame);
  return walk.layout.frames.size() <= walk.claimedFrames;
}

bool IsShared(std::uint32_t type) {
  return type == Tag("PLTE") || type == Tag("tRNS") || type == Tag("gAMA") || type == Tag("cHRM") ||
         type == Tag("sRGB") || type == Tag("iCCP") || type == Tag("sBIT");
}

// Takes one chunk into the walk; false when the file is no sound APNG.
bool TakeChunk(LayoutWalk& walk, const Chunk& chunk, std::size_t next) {
  ApngLayout& l = walk.layout;
  const bool animated = walk.claimedFrames > 0;
  if (chunk.type == Tag("acTL") && !walk.idatSeen && !animated) {
    if (chunk.data.size() != 8 || !CrcMatches(chunk)) return false;
    walk.claimedFrames = Read32(chunk.data, 0);
    l.plays = static_cast<int>(std::min<std::uint32_t>(Read32(chunk.data, 4), 0x7FFFFFFF));
    return walk.claimedFrames > 0;
  }
  if (chunk.type == Tag("fcTL") && animated) return AddFrame(walk, chunk, next);
  if (chunk.type == Tag("fdAT") && animated) {
    return chunk.data.size() >= 4 && walk.idatSeen && !l.frames.empty() &&
           !l.frames.back().fromIdat && Read32(chunk.data, 0) == walk.sequence++;
  }
  if (chunk.type == Tag("IDAT")) {
    if (walk.idatEnded) return false;
    walk.idatSeen = true;
    return true;
  }
  if (walk.idatSeen) walk.idatEnded = true;
  if (IsShared(chunk.type) && !walk.idatSeen && l.shared.size() < kMaxSharedChunks) {
    l.shared.push_back(chunk.whole);
  }
  return true;
}

// Where each frame's data lies, or nullopt for bytes that hold no sound animation of 2+ frames
// within kMaxAnimationPixels. Only chunk headers are read: no pixel is decoded.
std::optional<ApngLayout> ReadLayout(std::string_view bytes) {
  if (bytes.substr(0, 8) != kSignature) return std::nullopt;
  const std::optional<Chunk> ihdr = ChunkAt(bytes, 8);
  if (!ihdr || ihdr->type != Tag("IHDR") || ihdr->data.size() != 13) return std::nullopt;
  LayoutWalk walk;
  walk.layout.ihdr = ihdr->data;
  walk.layout.width = Read32(ihdr->data, 0);
  walk.layout.height = Read32(ihdr->data, 4);
  if (static_cast<std::uint64_t>(walk.layout.width) * walk.layout.height > kMaxAnimationPixels) {
    return std::nullopt;
  }
  std::size_t pos = 8 + ihdr->whole.size();
  for (std::optional<Chunk> chunk; (chunk = ChunkAt(bytes, pos));) {
    pos += chunk->whole.size();
    if (chunk->type == Tag("IEND")) {
      walk.complete = true;
      break;
    }
    if (chunk->type == Tag("fcTL") && walk.layout.frames.size() >= kMaxAnimationFrames) break;
    if (!TakeChunk(walk, *chunk, pos)) return std::nullopt;
  }
  ApngLayout& l = walk.layout;
  if (!l.frames.empty()) l.frames.back().dataEnd = walk.complete ? pos - 12 : pos;
  // A whole file must have the frames its acTL counts; a cut one has those that arrived.
  if (walk.complete && l.frames.size() != walk.claimedFrames) return std::nullopt;
  if (!walk.idatSeen || l.frames.size() < 2) return std::nullopt;
  return walk.layout;
}

}  // namespace

std::optional<PictureSize> ApngAnimationCanvas(std::string_view bytes) {
  if (bytes.substr(0, 8) != kSignature) return std::nullopt;
  const std::optional<Chunk> ihdr = ChunkAt(bytes, 8);
  if (!ihdr || ihdr->type != Tag("IHDR") || ihdr->data.size() != 13) return std::nullopt;
  // An acTL counts the frames; it must come before the first IDAT.
  std::size_t pos = 8 + ihdr->whole.size();
  for (std::optional<Chunk> chunk; (chunk = ChunkAt(bytes, pos));) {
    pos += chunk->whole.size();
    if (chunk->type == Tag("IDAT") || chunk->type == Tag("IEND")) break;
    if (chunk->type == Tag("acTL") && chunk->data.size() == 8 && Read32(chunk->data, 0) >= 2) {
      const auto side = [&](std::size_t at) {
        return static_cast<int>(std::min<std::uint32_t>(Read32(ihdr->data, at), 0x7FFFFFFF));
      };
      return PictureSize{side(0), side(4)};
    }
  }
  return std::nullopt;
}

namespace {

// The frame as a PNG of its own.
std::string FrameStream(std::string_view bytes, const ApngLayout& layout, const ApngFrame& frame) {
  std::string out(kSignature);
  std::string ihdr;
  Append32(ihdr, static_cast<std::uint32_t>(frame.rect.width));
  Append32(ihdr, static_cast<std::uint32_t>(frame.rect.height));
  ihdr.append(layout.ihdr.substr(8));
  AppendChunk(out, "IHDR", ihdr);
  for (const std::string_view chunk : layout.shared) out.append(chunk);
  for (std::size_t pos = frame.dataBegin; pos < frame.dataEnd;) {
    const std::optional<Chunk> chunk = ChunkAt(bytes, pos);
    if (!chunk) break;
    pos += chunk->whole.size();
    if (chunk->type == Tag("IDAT") && frame.fromIdat) out.append(chunk->whole);
    if (chunk->type == Tag("fdAT") && !frame.fromIdat && chunk->data.size() >= 4)
      AppendChunk(out, "IDAT", chunk->data.substr(4));
  }
  AppendChunk(out, "IEND", {});
  return out;
}

// The frame's pixels, RGBA; empty when libpng cannot decode them.
std::vector<std::uint8_t> DecodeFramePixels(const std::string& png, const FrameRect& rect) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  const bool read = image.width == rect.width && image.height == rect.height &&
                    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
  png_image_free(&image);
  if (!read) rgba.clear();
  return rgba;
}

class ApngFrames final : public FrameReader {
 public:
  ApngFrames(std::string_view bytes, std::shared_ptr<const void> owner, ApngLayout layout,
             int fitWidth, int fitHeight)
      : owner_(std::move(owner)),
        bytes_(bytes),
        layout_(std::move(layout)),
        canvas_(static_cast<int>(layout_.width), static_cast<int>(layout_.height)),
        frameCount_(static_cast<int>(layout_.frames.size())),
        fitWidth_(fitWidth),
        fitHeight_(fitHeight) {}

  PictureFrame Next() override;
  [[nodiscard]] int LoopCount() const override { return layout_.plays; }
  [[nodiscard]] std::size_t HeldBytes() const override {
    return canvas_.HeldBytes() + layout_.frames.capacity() * sizeof(ApngFrame) +
           layout_.shared.capacity() * sizeof(std::string_view);
  }

 private:
  bool Draw(const ApngFrame& frame);

  std::shared_ptr<const void> owner_;
  std::string_view bytes_;
  ApngLayout layout_;
  AnimationCanvas canvas_;
  int frameCount_;
  int fitWidth_;
  int fitHeight_;
  int next_ = 0;
  bool broken_ = false;
  std::uint8_t disposal_ = kDisposeNone;  // what the frame shown last leaves behind
  FrameRect disposalRect_;
};

PictureFrame ApngFrames::Next() try {
  if (broken_) return FaultyFrame(PictureFault::kDamaged, 0);
  if (next_ >= frameCount_) {
    next_ = 0;
    canvas_.Clear();
    disposal_ = kDisposeNone;
  }
  const ApngFrame& frame = layout_.frames[static_cast<std::size_t>(next_)];
  if (!Draw(frame)) {
    // A damaged frame is told once; from then on the animation plays the frames before it.
    broken_ = next_ == 0;
    frameCount_ = next_;
    return FaultyFrame(PictureFault::kDamaged, next_);
  }
  PictureFrame out;
  out.picture = canvas_.Snapshot(fitWidth_, fitHeight_);
  out.index = next_++;
  out.delayMs = frame.delayMs;
  return out;
} catch (const std::bad_alloc&) {
  return FaultyFrame(PictureFault::kTooLarge, next_);
}

bool ApngFrames::Draw(const ApngFrame& frame) {
  const std::vector<std::uint8_t> pixels =
      DecodeFramePixels(FrameStream(bytes_, layout_, frame), frame.rect);
  if (pixels.empty()) return false;
  if (disposal_ == kDisposeBackground) canvas_.ClearRect(disposalRect_);
  if (disposal_ == kDisposePrevious) canvas_.RestoreSaved();
  if (frame.dispose == kDisposePrevious) canvas_.SaveRect(frame.rect);
  const FrameRect& r = frame.rect;
  const std::uint8_t* p = pixels.data();
  for (std::int64_t y = 0; y < r.height; ++y) {
    for (std::int64_t x = 0; x < r.width; ++x, p += 4) {
      canvas_.Put(static_cast<int>(r.x + x), static_cast<int>(r.y + y), p,
                  frame.blend == kBlendOver);
    }
  }
  disposal_ = frame.dispose;
  disposalRect_ = r;
  return true;
}

}  // namespace

std::unique_ptr<FrameReader> OpenApngFrames(std::string_view bytes,
                                            std::shared_ptr<const void> owner, int fitWidth,
                                            int fitHeight) {
  std::optional<ApngLayout> layout = ReadLayout(bytes);
  if (!layout) return nullptr;
  return std::make_unique<ApngFrames>(bytes, std::move(owner), std::move(*layout), fitWidth,
                                      fitHeight);
}

}  // namespace gallery
