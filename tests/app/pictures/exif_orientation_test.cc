// EXIF orientation: the parser on well-formed and hostile APP1 segments, and decoded JPEGs
// turned upright as browsers show them.

#include "app/pictures/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/pictures/picture_decoder.h"
#include "tools/picture_encode.h"

namespace gallery {
namespace {

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint16_t value;
};

void Put16(std::string& out, std::uint16_t v, bool big) {
  out += big ? static_cast<char>(v >> 8) : static_cast<char>(v & 0xFF);
  out += big ? static_cast<char>(v & 0xFF) : static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v, bool big) {
  Put16(out, static_cast<std::uint16_t>(big ? v >> 16 : v & 0xFFFF), big);
  Put16(out, static_cast<std::uint16_t>(big ? v & 0xFFFF : v >> 16), big);
}

// A TIFF header and an IFD0 holding `entries`, in either byte order; ifdOffset and count may lie.
std::string Tiff(bool big, const std::vector<Entry>& entries, std::uint32_t ifdOffset = 8,
                 int count = -1) {
  std::string out = big ? "MM" : "II";
  Put16(out, 42, big);
  Put32(out, ifdOffset, big);
  Put16(out, static_cast<std::uint16_t>(count < 0 ? entries.size() : count), big);
  for (const Entry& e : entries) {
    Put16(out, e.tag, big);
    Put16(out, e.type, big);
    Put32(out, e.count, big);
    Put16(out, e.value, big);
    Put16(out, 0, big);
  }
  Put32(out, 0, big);  // no next IFD
  return out;
}

// A marker segment whose length field counts its payload and itself.
std::string Segment(unsigned char marker, const std::string& payload) {
  std::string out = {'\xFF', static_cast<char>(marker)};
  Put16(out, static_cast<std::uint16_t>(payload.size() + 2), true);
  return out + payload;
}
std::string Exif(const std::string& tiff) {
  return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}
Entry Orientation(std::uint16_t value) { return {0x0112, 3, 1, value}; }

// Two blocks wide and three high, eight pixels each: the corners red, green (top right), blue
// (bottom left) and yellow, the middle row grey. Solid blocks keep JPEG's colours true.
std::string CornerJpeg() {
  const int w = 16, h = 24;
  std::vector<unsigned char> pixels(w * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool right = x >= 8;
      unsigned char rgb[3] = {128, 128, 128};
      if (y < 8) rgb[0] = right ? 0 : 255, rgb[1] = right ? 255 : 0, rgb[2] = 0;
      if (y >= 16) rgb[0] = right ? 255 : 0, rgb[1] = right ? 255 : 0, rgb[2] = right ? 0 : 255;
      std::copy(rgb, rgb + 3, &pixels[(y * w + x) * 3]);
    }
  }
  return EncodeJpeg(pixels, w, h, 3, 95);
}

// The JPEG with `segments` put right after its start marker.
std::string WithSegments(const std::string& jpeg, const std::string& segments) {
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

char ColourAt(const DecodedPicture& p, int x, int y) {
  const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  const bool r = c[0] > 170, g = c[1] > 170, b = c[2] > 170;
  const bool rLow = c[0] < 85, gLow = c[1] < 85, bLow = c[2] < 85;
  if (r && gLow && bLow) return 'R';
  if (rLow && g && bLow) return 'G';
  if (rLow && gLow && b) return 'B';
  if (r && g && bLow) return 'Y';
  return '?';
}

TEST(ExifOrientationTest, ReadsTheTagAndRefusesHostileSegments) {
  const std::string jpeg = CornerJpeg();
  const std::string xmp = Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
  std::string cutValue = Exif(Tiff(false, {Orientation(6)}));
  cutValue = cutValue.substr(0, cutValue.size() - 8);
  cutValue[2] = 0, cutValue[3] = static_cast<char>(cutValue.size() - 2);  // a consistent length
  struct Case {
    const char* name;
    std::string bytes;
    int want;
  } cases[] = {
      {"empty", "", 1},
      {"not a JPEG", "GIF89a" + jpeg, 1},
      {"no EXIF", jpeg, 1},
      {"little endian", WithSegments(jpeg, Exif(Tiff(false, {Orientation(6)}))), 6},
      {"big endian", WithSegments(jpeg, Exif(Tiff(true, {Orientation(8)}))), 8},
      {"after other tags",
       WithSegments(jpeg, Exif(Tiff(true, {{0x010F, 2, 4, 0x4142}, Orientation(3)}))), 3},
      {"after an XMP segment", WithSegments(jpeg, xmp + Exif(Tiff(false, {Orientation(5)}))), 5},
      {"fill bytes before the marker",
       WithSegments(jpeg, std::string(1, '\xFF') + Exif(Tiff(false, {Orientation(7)}))), 7},
      // After the start of the image data nothing is read: APP1 there is not the picture's.
      {"after the image data",
       jpeg.substr(0, jpeg.size() - 2) + Exif(Tiff(false, {Orientation(6)})) + "\xFF\xD9", 1},
      {"value 0", WithSegments(jpeg, Exif(Tiff(false, {Orientation(0)}))), 1},
      {"value 9", WithSegments(jpeg, Exif(Tiff(false, {Orientation(9)}))), 1},
      {"a LONG, not a SHORT", WithSegments(jpeg, Exif(Tiff(false, {{0x0112, 4, 1, 6}}))), 1},
      {"two values", WithSegments(jpeg, Exif(Tiff(false, {{0x0112, 3, 2, 6}}))), 1},
      {"no TIFF magic", WithSegments(jpeg, Exif("II\x2B\x00\x08\x00\x00\x00")), 1},
      {"TIFF header cut", WithSegments(jpeg, Exif("II*")), 1},
      {"IFD beyond the segment",
       WithSegments(jpeg, Exif(Tiff(false, {Orientation(6)}, 0xFFFFFFF0u))), 1},
      {"IFD claims more entries than there are",
       WithSegments(jpeg, Exif(Tiff(true, {{0x010F, 2, 4, 0}}, 8, 60000))), 1},
      {"value cut off", WithSegments(jpeg, cutValue), 1},
      {"segment longer than the file",
       std::string("\xFF\xD8\xFF\xE1\xFF\xF0"
                   "Exif\0\0MM\0*\0\0\0\x08",
                   20),
       1},
      {"segment length below 2", WithSegments(jpeg, std::string("\xFF\xE1\x00\x01", 4)), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExifOrientation(c.bytes), c.want);
  }
}

// Each orientation, in alternating byte orders: where the stored corners land once decoded.
// Read the "want" columns as the picture a viewer shows: top left, top right, bottom left,
// bottom right.
TEST(ExifOrientationTest, DecodedJpegIsTurnedUpright) {
  const std::string jpeg = CornerJpeg();
  struct Case {
    int orientation;
    int width;
    int height;
    const char* corners;
  } cases[] = {
      {1, 16, 24, "RGBY"}, {2, 16, 24, "GRYB"}, {3, 16, 24, "YBGR"}, {4, 16, 24, "BYRG"},
      {5, 24, 16, "RBGY"}, {6, 24, 16, "BRYG"}, {7, 24, 16, "YGBR"}, {8, 24, 16, "GYRB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::string bytes =
        WithSegments(jpeg, Exif(Tiff(c.orientation % 2 == 0,
                                     {Orientation(static_cast<std::uint16_t>(c.orientation))})));
    const DecodedPicture p = DecodePicture(bytes, 0, 0);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    const std::string corners = {ColourAt(p, 1, 1), ColourAt(p, p.width - 2, 1),
                                 ColourAt(p, 1, p.height - 2),
                                 ColourAt(p, p.width - 2, p.height - 2)};
    EXPECT_EQ(corners, c.corners);
  }
}

// A quarter turn swaps which side of the picture must cover which side of the box: a wide stored
// picture shown tall is decoded at the scale its upright shape needs.
TEST(ExifOrientationTest, QuarterTurnDecodesForTheUprightShape) {
  const std::vector<unsigned char> grey(400 * 100 * 3, 128);
  const std::string bytes =
      WithSegments(EncodeJpeg(grey, 400, 100, 3, 90), Exif(Tiff(false, {Orientation(6)})));
  const DecodedPicture p = DecodePicture(bytes, 176, 144);
  EXPECT_EQ(p.width, 38);    // 100 × 3/8, rounded up
  EXPECT_EQ(p.height, 150);  // 400 × 3/8 covers the box's 144
}

}  // namespace
}  // namespace gallery
