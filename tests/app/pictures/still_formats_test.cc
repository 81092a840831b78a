// The still formats a browser shows, through DecodePicture: each decoded, at box size where its
// library can, in sRGB, upright, and refused soundly when the bytes claim too much or are cut.
#include <gtest/gtest.h>

#include <string>

#include "app/pictures/picture_decoder.h"
#include "tests/app/pictures/picture_fixtures.h"
#include "tests/app/pictures/still_fixtures.h"

namespace gallery {
namespace {

using testing::HalfRedRgba;
using testing::IsBlue;
using testing::IsRed;
using testing::PixelAt;

// Options without designated initialisers, which leave GCC warning about the members left out.
WebpOptions Webp(bool lossless, std::string iccProfile = {}, std::string exif = {}) {
  WebpOptions options;
  options.lossless = lossless;
  options.iccProfile = std::move(iccProfile);
  options.exif = std::move(exif);
  return options;
}
AvifOptions Avif(int depth, int quarterTurns = 0, std::string iccProfile = {}) {
  AvifOptions options;
  options.depth = depth;
  options.quarterTurns = quarterTurns;
  options.iccProfile = std::move(iccProfile);
  return options;
}

// A JPEG with a profile in one APP2 marker right after its SOI, as cameras write it.
std::string WithIccProfile(std::string jpeg, const std::string& profile) {
  const std::string app2 = std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
  const std::size_t length = app2.size() + 2;
  jpeg.insert(2, std::string{'\xFF', '\xE2', static_cast<char>(length >> 8),
                             static_cast<char>(length & 0xFF)} +
                     app2);
  return jpeg;
}

struct Fixture {
  const char* name;
  std::string bytes;
};

// Every still format, 64 × 48, red on the left half and blue on the right.
std::vector<Fixture> Fixtures() {
  const RgbaPixels pixels = HalfRedRgba(64, 48);
  return {
      {"JPEG", testing::EncodeJpeg(64, 48, 3)},
      {"PNG", testing::EncodePng(64, 48)},
      {"WebP lossy", EncodeWebp(pixels, 64, 48, Webp(false))},
      {"WebP lossless", EncodeWebp(pixels, 64, 48, Webp(true))},
      {"AVIF 8-bit", EncodeAvif(pixels, 64, 48, Avif(8))},
      {"AVIF 10-bit", EncodeAvif(pixels, 64, 48, Avif(10))},
      {"AVIF 12-bit", EncodeAvif(pixels, 64, 48, Avif(12))},
      {"BMP", EncodeBmp(pixels, 64, 48)},
  };
}

TEST(StillFormatsTest, EachFormatDecodes) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const DecodedPicture picture = DecodePicture(f.bytes, 0, 0);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    EXPECT_EQ(picture.fault, PictureFault::kNone);
    EXPECT_FALSE(picture.animated);
    EXPECT_TRUE(IsRed(PixelAt(picture, 8, 24)));
    EXPECT_TRUE(IsBlue(PixelAt(picture, 56, 24)));
    EXPECT_EQ(PixelAt(picture, 56, 24).a, 255);
  }
}

TEST(StillFormatsTest, AvifGridIsPutTogether) {
  RgbaPixels red = HalfRedRgba(64, 64), blue = HalfRedRgba(64, 64);
  for (std::size_t i = 0; i < red.size(); i += 4) {
    red[i] = 255, red[i + 2] = 0;
    blue[i] = 0, blue[i + 2] = 255;
  }
  const DecodedPicture picture = DecodePicture(EncodeAvifGrid(red, blue), 0, 0);
  ASSERT_EQ(picture.width, 128);
  ASSERT_EQ(picture.height, 64);
  EXPECT_TRUE(IsRed(PixelAt(picture, 10, 32)));
  EXPECT_TRUE(IsBlue(PixelAt(picture, 118, 32)));
}

TEST(StillFormatsTest, AlphaIsKept) {
  const RgbaPixels pixels = HalfRedRgba(32, 32, 128);
  for (const Fixture& f :
       std::vector<Fixture>{{"WebP lossy", EncodeWebp(pixels, 32, 32, Webp(false))},
                            {"WebP lossless", EncodeWebp(pixels, 32, 32, Webp(true))},
                            {"AVIF", EncodeAvif(pixels, 32, 32, Avif(8))}}) {
    SCOPED_TRACE(f.name);
    const DecodedPicture picture = DecodePicture(f.bytes, 0, 0);
    ASSERT_FALSE(picture.empty());
    EXPECT_NEAR(PixelAt(picture, 4, 4).a, 128, 3);
    EXPECT_TRUE(IsRed(PixelAt(picture, 4, 4)));  // not premultiplied
  }
}

// Every format but JPEG (which stops at libjpeg's scale that covers the box) comes out fitted.
TEST(StillFormatsTest, BoxSizeIsFittedAndWebpDecodesAtIt) {
  const RgbaPixels pixels = HalfRedRgba(1600, 1200);
  const std::string webp = EncodeWebp(pixels, 1600, 1200, Webp(false));
  const DecodedPicture boxed = DecodePicture(webp, 184, 144);
  EXPECT_EQ(boxed.width, 184);
  EXPECT_EQ(boxed.height, 138);
  EXPECT_TRUE(IsRed(PixelAt(boxed, 10, 70)));
  EXPECT_TRUE(IsBlue(PixelAt(boxed, 170, 70)));
  EXPECT_EQ(DecodePicture(webp, 0, 0).width, 1600);
  for (const Fixture& f :
       std::vector<Fixture>{{"PNG", testing::EncodePng(400, 300)},
                            {"AVIF", EncodeAvif(HalfRedRgba(400, 300), 400, 300, Avif(8))},
                            {"BMP", EncodeBmp(HalfRedRgba(400, 300), 400, 300)}}) {
    SCOPED_TRACE(f.name);
    const DecodedPicture picture = DecodePicture(f.bytes, 184, 144);
    EXPECT_EQ(picture.width, 184);
    EXPECT_EQ(picture.height, 138);
  }
}

// A profile whose red primary is sRGB's blue (for the CMYK JPEG: whose red inks print blue): a
// browser shows the stored red as blue. An sRGB profile changes nothing.
TEST(StillFormatsTest, IccProfilesAreApplied) {
  const RgbaPixels pixels = HalfRedRgba(32, 32);
  const std::string swapped = RedBlueSwappedProfile();
  const std::string jpeg = WithIccProfile(testing::EncodeJpeg(32, 32, 3), swapped);
  const std::string cmyk =
      WithIccProfile(testing::EncodeJpeg(32, 32, 4), RedBlueSwappedCmykProfile());
  for (const Fixture& f :
       std::vector<Fixture>{{"JPEG", jpeg},
                            {"CMYK JPEG", cmyk},
                            {"PNG", EncodePngWithProfile(pixels, 32, 32, swapped)},
                            {"WebP", EncodeWebp(pixels, 32, 32, Webp(true, swapped))},
                            {"AVIF", EncodeAvif(pixels, 32, 32, Avif(8, 0, swapped))}}) {
    SCOPED_TRACE(f.name);
    const DecodedPicture picture = DecodePicture(f.bytes, 0, 0);
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(IsBlue(PixelAt(picture, 4, 4)));
    EXPECT_TRUE(IsRed(PixelAt(picture, 28, 4)));
  }
  const DecodedPicture srgb =
      DecodePicture(EncodePngWithProfile(pixels, 32, 32, SrgbProfile()), 0, 0);
  ASSERT_FALSE(srgb.empty());
  EXPECT_EQ(PixelAt(srgb, 4, 4).r, 255);
  EXPECT_EQ(PixelAt(srgb, 4, 4).b, 0);
}

// A grey JPEG whose profile is of linear light shows lighter, still grey.
TEST(StillFormatsTest, GreyProfilesAreApplied) {
  const DecodedPicture picture =
      DecodePicture(WithIccProfile(testing::EncodeJpeg(32, 32, 1), LinearGreyProfile()), 0, 0);
  ASSERT_FALSE(picture.empty());
  const testing::Rgba left = PixelAt(picture, 4, 4), right = PixelAt(picture, 28, 4);
  EXPECT_NEAR(left.r, 229, 4);
  EXPECT_NEAR(right.r, 124, 4);
  EXPECT_EQ(left.r, left.g);
  EXPECT_EQ(left.r, left.b);
  EXPECT_EQ(left.a, 255);
}

// An AVIF's irot box and a WebP's EXIF orientation turn the picture as browsers show it.
TEST(StillFormatsTest, StoredTurnsAreUndone) {
  const RgbaPixels pixels = HalfRedRgba(64, 32);
  // A quarter turn anticlockwise: the red left half ends at the bottom.
  const DecodedPicture avif = DecodePicture(EncodeAvif(pixels, 64, 32, Avif(8, 1)), 0, 0);
  ASSERT_EQ(avif.width, 32);
  ASSERT_EQ(avif.height, 64);
  EXPECT_TRUE(IsBlue(PixelAt(avif, 16, 4)));
  EXPECT_TRUE(IsRed(PixelAt(avif, 16, 60)));
  // EXIF 6, turned a quarter clockwise: the red left half ends at the top.
  const DecodedPicture webp =
      DecodePicture(EncodeWebp(pixels, 64, 32, Webp(true, {}, ExifWithOrientation(6))), 0, 0);
  ASSERT_EQ(webp.width, 32);
  ASSERT_EQ(webp.height, 64);
  EXPECT_TRUE(IsRed(PixelAt(webp, 16, 4)));
  EXPECT_TRUE(IsBlue(PixelAt(webp, 16, 60)));
}

// Headers that claim more than the caps are refused before anything is allocated for their
// pixels: a 16383² WebP would take 1 GB.
TEST(StillFormatsTest, HugeHeadersAreRefusedAsTooLarge) {
  const std::string avif = EncodeAvif(HalfRedRgba(16, 16), 16, 16, Avif(8));
  const Fixture cases[] = {
      {"WebP canvas 16383²", testing::WebpHeaderOnly(16383, 16383)},
      {"WebP lossless 16384²", testing::WebpLosslessHeaderOnly(16384, 16384)},
      {"AVIF ispe 60000²", testing::WithIspe(avif, 60000, 60000)},
      {"AVIF ispe 10000²", testing::WithIspe(avif, 10000, 10000)},
      {"AVIF grid 60000²", testing::AvifGridClaiming(60000, 60000)},
      {"BMP 100000²", testing::BmpHeaderOnly(100000, 100000)},
      {"PNG 100000²", testing::PngHeaderOnly(100000, 100000)},
      {"JPEG 60000²", testing::JpegHeaderOnly(60000, 60000)},
  };
  for (const Fixture& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const DecodedPicture picture = DecodePicture(c.bytes, 184, 144);
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.fault, PictureFault::kTooLarge);
  }
}

// Cut anywhere past its signature, each format gives a partial picture or says it is damaged, never
// more.
TEST(StillFormatsTest, CutFilesAreDamagedOrPartial) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    for (std::size_t keep :
         {std::max<std::size_t>(f.bytes.size() / 4, 30), f.bytes.size() / 2, f.bytes.size() - 8}) {
      SCOPED_TRACE(keep);
      const DecodedPicture picture = DecodePicture(f.bytes.substr(0, keep), 184, 144);
      if (picture.empty()) {
        EXPECT_EQ(picture.fault, PictureFault::kDamaged);
      } else {
        EXPECT_EQ(picture.rgba.size(),
                  static_cast<std::size_t>(picture.width) * picture.height * 4);
      }
    }
  }
}

TEST(StillFormatsTest, FaultsSayWhatTheBytesAre) {
  const struct {
    const char* name;
    std::string bytes;
    PictureFault fault;
  } cases[] = {
      {"empty", "", PictureFault::kNoPicture},
      {"an HTML page", "<!DOCTYPE html><html><body>Not found</body></html>",
       PictureFault::kNoPicture},
      {"text", "hello", PictureFault::kNoPicture},
      {"TIFF", std::string("II*\0\x08\0\0\0", 8), PictureFault::kFormat},
      {"HEIC", std::string("\0\0\0\030ftypheic\0\0\0\0mif1heic", 24), PictureFault::kFormat},
      {"JPEG signature alone", "\xFF\xD8\xFF", PictureFault::kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture picture = DecodePicture(c.bytes, 184, 144);
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.fault, c.fault);
  }
}

}  // namespace
}  // namespace gallery
