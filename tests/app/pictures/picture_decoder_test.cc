/*
 * Feeds DecodePicture with pictures built by the fixtures and checks the results. It checks the
 * size and colours of decoded JPEG (RGB, CMYK, grey) and PNG pictures. It checks that a JPEG is
 * decoded at the scale that covers a box. It checks that bad, cut, many-scan or huge-dimension
 * input gives an empty picture instead of ending the process.
 */
#include "app/pictures/picture_decoder.h"

#include <gtest/gtest.h>

#include "tests/app/pictures/picture_fixtures.h"

namespace gallery {
namespace {

using testing::EncodeJpeg;
using testing::EncodePng;

TEST(PictureDecoderTest, DecodesJpegAndPng) {
  // A box of 0 × 0 gives the picture at its stored size, four bytes for each pixel.
  const DecodedPicture jpeg = DecodePicture(EncodeJpeg(64, 48, 3), 0, 0);
  EXPECT_EQ(jpeg.width, 64);
  EXPECT_EQ(jpeg.height, 48);
  EXPECT_EQ(jpeg.rgba.size(), 64u * 48 * 4);
  // The fixture is red on the left half: libjpeg's output stays close to it.
  EXPECT_GT(jpeg.rgba[0], 200);
  EXPECT_LT(jpeg.rgba[1], 60);

  const DecodedPicture png = DecodePicture(EncodePng(30, 20), 0, 0);
  EXPECT_EQ(png.width, 30);
  EXPECT_EQ(png.height, 20);
  // PNG is lossless, so the red comes back exact, unlike the JPEG's.
  EXPECT_EQ(png.rgba[0], 255);  // red
  EXPECT_EQ(png.rgba[1], 0);
}

TEST(PictureDecoderTest, CmykAndGrey) {
  const DecodedPicture cmyk = DecodePicture(EncodeJpeg(32, 32, 4), 0, 0);
  ASSERT_FALSE(cmyk.empty());
  EXPECT_GT(cmyk.rgba[0], 200);  // the CMYK fixture is red too
  EXPECT_LT(cmyk.rgba[2], 60);
  const DecodedPicture grey = DecodePicture(EncodeJpeg(32, 32, 1), 0, 0);
  ASSERT_FALSE(grey.empty());
  EXPECT_EQ(grey.rgba[0], grey.rgba[1]);
}

TEST(PictureDecoderTest, LargeJpegIsDecodedScaledToTheBox) {
  // 1/8 of 1600 × 1200 is 200 × 150, which still covers 176 × 144, so nothing larger is decoded.
  const DecodedPicture picture = DecodePicture(EncodeJpeg(1600, 1200, 3), 176, 144);
  EXPECT_EQ(picture.width, 200);  // 1/8 still covers 176 × 144
  EXPECT_EQ(picture.height, 150);
  // 400 × 300 at 3/8 would be 150 × 113, below 176 × 144, so 4/8 is the smallest scale that covers
  // the box, giving 200 × 150.
  const DecodedPicture medium = DecodePicture(EncodeJpeg(400, 300, 3), 176, 144);
  EXPECT_EQ(medium.width, 200);  // 4/8
}

TEST(PictureDecoderTest, BadBytesGiveNothingAndNeverEndTheProcess) {
  const std::string jpeg = EncodeJpeg(64, 48, 3);
  const std::string png = EncodePng(30, 20);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "<html>not found</html>"},
      {"jpeg signature only", "\xFF\xD8\xFF"},
      {"jpeg cut in the header", jpeg.substr(0, 100)},
      {"png cut in the header", png.substr(0, 30)},
      {"png cut in the data", png.substr(0, png.size() - 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(DecodePicture(c.bytes, 176, 144).empty());
  }
  // A JPEG cut in its data still decodes: libjpeg fills the missing rows.
  const std::string big = EncodeJpeg(256, 192, 3);
  // Keeps the first three quarters of the bytes, so the header is whole and only data rows are
  // missing.
  const DecodedPicture cut = DecodePicture(big.substr(0, big.size() * 3 / 4), 0, 0);
  EXPECT_EQ(cut.width, 256);
}

TEST(PictureDecoderTest, ProgressiveScansAreLimited) {
  EXPECT_FALSE(DecodePicture(testing::JpegWithScans(5), 0, 0).empty());  // an ordinary one
  EXPECT_TRUE(DecodePicture(testing::JpegWithScans(3000), 0, 0).empty());
}

TEST(PictureDecoderTest, HugeDimensionsAreRefusedBeforeAllocating) {
  // At full size these would need 65500 × 65500 × 4, about 17 GB, and 100000 × 100000 × 4 = 40 GB;
  // even at 1/8, 65500 still leaves about 8188 pixels a side.
  EXPECT_TRUE(DecodePicture(testing::JpegHeaderOnly(65500, 65500), 184, 144).empty());
  EXPECT_TRUE(DecodePicture(testing::PngHeaderOnly(100000, 100000), 0, 0).empty());
  EXPECT_TRUE(DecodePicture(testing::JpegHeaderOnly(60000, 60000), 0, 0).empty());
}

}  // namespace
}  // namespace gallery
