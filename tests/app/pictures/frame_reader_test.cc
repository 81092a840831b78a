#include "app/pictures/frame_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/pictures/animation_first_frame.h"
#include "tools/still_encode.h"

namespace gallery {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(GALLERY_ANIMATION_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<FrameReader> Open(const std::string& bytes, int fitWidth = 0, int fitHeight = 0) {
  return OpenFrames(HeldData::InMemory(bytes), fitWidth, fitHeight);
}

// -1 in a channel: any value (a transparent pixel's colour is not seen).
using Rgba = std::array<int, 4>;
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kClear{-1, -1, -1, 0};

struct PixelCheck {
  int frame;
  int x;
  int y;
  Rgba rgba;
};

struct Animation {
  const char* file;
  PictureFormat format;
  std::vector<int> delaysMs;  // one a frame: the frame count before the first comes again
  int loopCount;
  int tolerance;  // lossy AVIF comes close, the others exact
  std::vector<PixelCheck> pixels;
};

void ExpectPixel(const DecodedPicture& picture, const PixelCheck& check, int tolerance) {
  const std::uint8_t* p =
      &picture.rgba[(static_cast<std::size_t>(check.y) * picture.width + check.x) * 4];
  for (int c = 0; c < 4; ++c) {
    if (check.rgba[c] < 0) continue;
    EXPECT_NEAR(p[c], check.rgba[c], tolerance)
        << "frame " << check.frame << " at " << check.x << "," << check.y << " channel " << c;
  }
}

const Animation kAnimations[] = {
    // Keep, restore to background (transparent), restore to previous with a local colour table
    // and a transparent pixel, an interlaced column, a frame reaching off the screen. Delays of
    // 0 and 10 ms play as 100; a NETSCAPE loop count of 2 repeats twice after the first play.
    {"gif_disposal.gif",
     PictureFormat::kGif,
     {100, 100, 200, 50, 70},
     3,
     0,
     {{0, 7, 3, kRed},
      {1, 0, 0, kGreen},
      {1, 4, 0, kRed},
      {2, 0, 0, kClear},
      {2, 4, 0, kRed},
      {2, 5, 1, kYellow},
      {3, 5, 1, kRed},
      {3, 0, 0, kRed},
      {3, 0, 1, kGreen},
      {3, 0, 2, kBlue},
      {3, 0, 3, kWhite},
      {3, 1, 1, kClear},
      {4, 6, 2, kGreen},
      {4, 7, 3, kGreen},
      {4, 5, 3, kRed},
      {4, 0, 3, kWhite}}},
    {"gif_once.gif", PictureFormat::kGif, {100, 100}, 1, 0, {{0, 1, 1, kRed}, {1, 1, 1, kBlue}}},
    {"gif_forever.gif", PictureFormat::kGif, {100, 100}, 0, 0, {{1, 0, 0, kBlue}}},
    // Green at half alpha over red, background disposal, previous disposal of a frame whose
    // transparent pixel replaces (blend source), a transparent pixel blended over.
    {"apng_disposal.png",
     PictureFormat::kPng,
     {100, 100, 200, 50},
     2,
     1,
     {{0, 0, 0, kRed},
      {1, 1, 1, {127, 128, 0, 255}},
      {1, 4, 0, kRed},
      {2, 1, 1, kClear},
      {2, 4, 0, kClear},
      {2, 5, 1, kBlue},
      {3, 0, 0, kClear},
      {3, 4, 0, kRed},
      {3, 5, 1, kRed}}},
    // The default image (white) comes before the first fcTL: not a frame.
    {"apng_hidden_default.png",
     PictureFormat::kPng,
     {100, 100},
     0,
     0,
     {{0, 0, 0, kRed}, {1, 3, 1, kBlue}}},
    {"webp_anim.webp",
     PictureFormat::kWebp,
     {100, 100, 200},
     2,
     0,
     {{0, 0, 0, kRed}, {1, 7, 3, kGreen}, {2, 0, 0, kClear}, {2, 7, 3, kBlue}}},
    {"avif_anim.avif",
     PictureFormat::kAvif,
     {100, 100, 200},
     0,
     12,
     {{0, 0, 0, kRed}, {1, 7, 3, kGreen}, {2, 4, 2, kBlue}}},
};

TEST(FrameReaderTest, PlaysEachFormatAsBrowsersDo) {
  for (const Animation& a : kAnimations) {
    SCOPED_TRACE(a.file);
    const std::string bytes = Fixture(a.file);
    ASSERT_FALSE(bytes.empty());
    const std::unique_ptr<FrameReader> reader = Open(bytes);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->LoopCount(), a.loopCount);
    std::vector<PictureFrame> frames;
    for (std::size_t i = 0; i <= a.delaysMs.size(); ++i) frames.push_back(reader->Next());
    for (std::size_t i = 0; i < a.delaysMs.size(); ++i) {
      ASSERT_FALSE(frames[i].picture.empty()) << "frame " << i;
      EXPECT_EQ(frames[i].index, static_cast<int>(i));
      EXPECT_EQ(frames[i].delayMs, a.delaysMs[i]) << "frame " << i;
    }
    EXPECT_EQ(frames.back().index, 0) << "plays again from the first frame";
    EXPECT_EQ(frames.back().picture.rgba, frames.front().picture.rgba);
    for (const PixelCheck& check : a.pixels) {
      ExpectPixel(frames[static_cast<std::size_t>(check.frame)].picture, check, a.tolerance);
    }
    const DecodedPicture& first = frames.front().picture;
    EXPECT_GE(reader->HeldBytes(), static_cast<std::size_t>(first.width) * first.height * 4);

    const std::optional<DecodedPicture> shown = FirstAnimationFrame(a.format, bytes, 0, 0);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->animated);
    EXPECT_EQ(shown->rgba, first.rgba);

    // Fitted as still pictures are: the 8 x 4 canvases into 4 x 4 are 4 x 2.
    const std::unique_ptr<FrameReader> fitted = Open(bytes, 4, 4);
    const DecodedPicture small = fitted->Next().picture;
    EXPECT_EQ(small.width, std::min(first.width, 4));
    EXPECT_EQ(small.height, first.height * small.width / first.width);
  }
}

// A PNG with an iCCP chunk holding profile right after its IHDR.
std::string WithPngProfile(std::string png, const std::string& profile) {
  uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(profile.data()), static_cast<uLong>(profile.size()));
  packed.resize(packedSize);
  const std::string typeAndData = std::string("iCCP") + std::string("p\0\0", 3) + packed;
  const auto big = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), typeAndData.size()));
  png.insert(33, big(static_cast<std::uint32_t>(typeAndData.size() - 4)) + typeAndData + big(crc));
  return png;
}

// Every frame is shown in the colours of the animation's profile and turned as its EXIF says,
// as still pictures are: red in a profile whose red is sRGB's blue comes out blue.
TEST(FrameReaderTest, FramesTakeTheirProfileAndTurn) {
  const std::string swapped = RedBlueSwappedProfile();
  for (const auto& [name, bytes] :
       {std::pair{"APNG", WithPngProfile(Fixture("apng_disposal.png"), swapped)},
        {"WebP", WithWebpChunks(Fixture("webp_anim.webp"), swapped, {})}}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<FrameReader> reader = Open(bytes);
    ASSERT_NE(reader, nullptr);
    ExpectPixel(reader->Next().picture, {0, 0, 0, kBlue}, 1);
  }
  // EXIF 6: a quarter turn clockwise, fitted with its sides swapped. The 8 x 4 canvas stands
  // 4 x 8, its red top left corner now top right.
  const std::unique_ptr<FrameReader> turned =
      Open(WithWebpChunks(Fixture("webp_anim.webp"), {}, ExifWithOrientation(6)));
  ASSERT_NE(turned, nullptr);
  const DecodedPicture first = turned->Next().picture;
  ASSERT_EQ(first.width, 4);
  ASSERT_EQ(first.height, 8);
  ExpectPixel(first, {0, 3, 0, kRed}, 0);
}

TEST(FrameReaderTest, StillGifIsShownByDecodeGifAndNotAnimated) {
  const std::string bytes = Fixture("gif_still.gif");
  const DecodedPicture still = DecodeGif(bytes, 0, 0);
  ASSERT_EQ(still.width, 4);
  ASSERT_EQ(still.height, 2);
  EXPECT_FALSE(still.animated);
  ExpectPixel(still, {0, 0, 0, kRed}, 0);
  ExpectPixel(still, {0, 3, 1, kBlue}, 0);
  EXPECT_EQ(Open(bytes), nullptr);
  EXPECT_FALSE(FirstAnimationFrame(PictureFormat::kGif, bytes, 0, 0).has_value());
  // The first frame of an animation, when DecodePicture asks for a still one.
  EXPECT_EQ(DecodeGif(Fixture("gif_disposal.gif"), 0, 0).width, 8);
}

// A GIF of `frames` 1 x 1 frames of zero delay, built here: the file is too large to keep.
std::string GifOfFrames(int frames) {
  std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF", 19);
  const std::string frame(
      "\x21\xF9\x04\x00\x00\x00\x00\x00"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
      "\x02\x02\x44\x01\x00",
      23);
  for (int i = 0; i < frames; ++i) gif += frame;
  return gif + "\x3B";
}

TEST(FrameReaderTest, TensOfThousandsOfFramesPlayTheFirst4096) {
  const std::unique_ptr<FrameReader> reader = Open(GifOfFrames(20000));
  ASSERT_NE(reader, nullptr);
  int last = -1;
  for (int i = 0; i < 4096; ++i) last = reader->Next().index;
  EXPECT_EQ(last, 4095);
  EXPECT_EQ(reader->Next().index, 0);
  EXPECT_LT(reader->HeldBytes(), 64u * 1024);  // giflib's records of past frames are dropped
}

TEST(FrameReaderTest, HostileFilesAreRefusedOrShownCheaply) {
  // 1000 frames on a 4000 x 4000 screen: too large to animate, the first frame shown still.
  const std::string hugeScreen = Fixture("gif_huge_screen.gif");
  EXPECT_EQ(Open(hugeScreen), nullptr);
  EXPECT_FALSE(FirstAnimationFrame(PictureFormat::kGif, hugeScreen, 184, 144).has_value());
  const DecodedPicture still = DecodeGif(hugeScreen, 184, 144);
  ASSERT_EQ(still.width, 144);
  EXPECT_GT(still.rgba[3], 0);  // where the 10 x 10 frame lies, shrunk
  EXPECT_EQ(still.rgba.back(), 0);
  // Shown still, and known to be an animation that does not play; a still GIF is not one.
  EXPECT_TRUE(DecodePicture(hugeScreen, 184, 144).tooLargeToAnimate);
  EXPECT_FALSE(DecodePicture(Fixture("gif_still.gif"), 184, 144).tooLargeToAnimate);

  // Frames claiming 65535 x 65535 on a 10 x 10 screen are never decoded.
  const std::string hugeFrame = Fixture("gif_huge_frame.gif");
  const std::unique_ptr<FrameReader> reader = Open(hugeFrame);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Next().picture.fault, PictureFault::kTooLarge);
  EXPECT_EQ(reader->Next().picture.fault, PictureFault::kTooLarge);
  EXPECT_EQ(DecodeGif(hugeFrame, 0, 0).fault, PictureFault::kTooLarge);
  EXPECT_FALSE(FirstAnimationFrame(PictureFormat::kGif, hugeFrame, 0, 0).has_value());

  // Inconsistent APNGs are shown as their default image (by the still decoder), not played.
  for (const char* file :
       {"apng_huge_count.png", "apng_bad_sequence.png", "apng_frame_outside.png"}) {
    EXPECT_EQ(Open(Fixture(file)), nullptr) << file;
  }
  EXPECT_EQ(Open("<html>not found</html>"), nullptr);
  EXPECT_EQ(OpenFrames(nullptr, 0, 0), nullptr);
  EXPECT_EQ(DecodeGif("GIF89a", 0, 0).fault, PictureFault::kDamaged);
  EXPECT_EQ(DecodeGif(GifOfFrames(1).substr(0, 30), 0, 0).fault, PictureFault::kDamaged);
}

// Cut inside its third frame, an animation plays the two before it: the cut frame comes out
// empty once, with its fault, and the first follows.
TEST(FrameReaderTest, TruncatedAnimationPlaysTheFramesItHas) {
  struct Case {
    const char* file;
    std::string thirdFrameMark;
  } cases[] = {{"gif_disposal.gif", std::string("\x2C\x04\x00", 3)},
               {"apng_disposal.png", std::string("fdAT\x00\x00\x00\x04", 8)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = Fixture(c.file);
    const std::size_t mark = bytes.find(c.thirdFrameMark);
    ASSERT_NE(mark, std::string::npos);
    const std::unique_ptr<FrameReader> reader = Open(bytes.substr(0, mark + 16));
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->Next().picture.empty());
    EXPECT_FALSE(reader->Next().picture.empty());
    const PictureFrame cut = reader->Next();
    EXPECT_TRUE(cut.picture.empty());
    EXPECT_EQ(cut.picture.fault, PictureFault::kDamaged);
    EXPECT_EQ(cut.index, 2);
    for (int expected : {0, 1, 0}) {
      const PictureFrame frame = reader->Next();
      EXPECT_FALSE(frame.picture.empty());
      EXPECT_EQ(frame.index, expected);
    }
  }
}

// Every prefix of every fixture: a reader or none, and frames that are whole or empty with why.
TEST(FrameReaderTest, EveryCutOfEveryFixtureIsSafe) {
  for (const Animation& a : kAnimations) {
    SCOPED_TRACE(a.file);
    const std::string bytes = Fixture(a.file);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      const std::string cut = bytes.substr(0, size);
      (void)FirstAnimationFrame(a.format, cut, 4, 4);
      if (a.format == PictureFormat::kGif) (void)DecodeGif(cut, 0, 0);
      const std::unique_ptr<FrameReader> reader = Open(cut);
      if (!reader) continue;
      for (std::size_t i = 0; i < 2 * a.delaysMs.size(); ++i) {
        const PictureFrame frame = reader->Next();
        if (frame.picture.empty()) {
          EXPECT_NE(frame.picture.fault, PictureFault::kNone) << size;
        } else {
          EXPECT_EQ(frame.picture.rgba.size(),
                    static_cast<std::size_t>(frame.picture.width) * frame.picture.height * 4);
        }
      }
    }
  }
}

}  // namespace
}  // namespace gallery
