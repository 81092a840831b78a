/*
 * Finds the EXIF orientation of a JPEG or of a bare TIFF structure, and remaps decoded RGBA pixels
 * upright by it. ExifOrientation walks the JPEG's segments to the first APP1 "Exif" one and hands
 * the TIFF bytes after its header to TiffOrientation. TiffOrientation reads only IFD0, through
 * TiffReader's bounds-checked reads, and any read that fails or value that does not fit gives 1.
 * Oriented fills a new buffer by asking StoredPixel which stored pixel lands at each output
 * position.
 */
#include "app/pictures/exif_orientation.h"

#include <cstdint>
#include <cstring>

namespace gallery {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kIfdEntrySize = 12;

// The bytes of a TIFF structure in its own byte order; every read is checked against its end.
class TiffReader {
 public:
  TiffReader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  bool Read16(std::size_t at, std::uint16_t& value) const {
    // Split in two so that at + 2 is never computed: an offset past the end fails first, then
    // fewer than two bytes left fails.
    if (at > bytes_.size() || bytes_.size() - at < 2) return false;
    const auto b0 = static_cast<std::uint8_t>(bytes_[at]);
    const auto b1 = static_cast<std::uint8_t>(bytes_[at + 1]);
    value = static_cast<std::uint16_t>(bigEndian_ ? (b0 << 8) | b1 : (b1 << 8) | b0);
    return true;
  }
  bool Read32(std::size_t at, std::uint32_t& value) const {
    std::uint16_t first = 0, second = 0;
    if (!Read16(at, first) || !Read16(at + 2, second)) return false;
    // Both halves are already decoded in the reader's order; little-endian puts the second one
    // high. Bytes 08 00 00 00 give first 8 and second 0, so 8.
    value =
        bigEndian_ ? (std::uint32_t{first} << 16) | second : (std::uint32_t{second} << 16) | first;
    return true;
  }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  bool bigEndian_;
};

}  // namespace

int TiffOrientation(std::string_view tiff) {
  if (tiff.substr(0, 2) != "II" && tiff.substr(0, 2) != "MM") return 1;
  // tiff[0] exists, since the check above matched two bytes.
  const TiffReader reader(tiff, tiff[0] == 'M');
  std::uint16_t magic = 0, count = 0;
  std::uint32_t ifd = 0;
  if (!reader.Read16(2, magic) || magic != 42 || !reader.Read32(4, ifd)) return 1;
  if (!reader.Read16(ifd, count)) return 1;
  for (std::size_t i = 0; i < count; ++i) {
    // Entries are 12 bytes each and follow the 2-byte count. With ifd 8, entry 1 starts at 8 + 2 +
    // 12 = 22.
    const std::size_t entry = ifd + 2 + i * kIfdEntrySize;
    std::uint16_t tag = 0, type = 0, value = 0;
    std::uint32_t values = 0;
    // A SHORT with a count of 1 sits in the first two bytes of the 4-byte value field, in either
    // byte order.
    if (!reader.Read16(entry, tag) || !reader.Read16(entry + 2, type) ||
        !reader.Read32(entry + 4, values) || !reader.Read16(entry + 8, value)) {
      return 1;  // the directory runs past the segment's end
    }
    if (tag != kOrientationTag) continue;
    return type == kShortType && values == 1 && value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

namespace {

struct Pixel {
  int x;
  int y;
};

// The stored pixel of a w × h picture that shows at (x, y) once it is upright.
Pixel StoredPixel(int orientation, int x, int y, int w, int h) {
  // Orientation 6 with w 2 and h 3: output (0, 0) reads stored (0, 2), the bottom left pixel.
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
  }
  return {x, y};
}

}  // namespace

int ExifOrientation(std::string_view jpeg) {
  const auto byte = [&jpeg](std::size_t at) { return static_cast<std::uint8_t>(jpeg[at]); };
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 1;
  std::size_t at = 2;
  // Each step moves past one whole segment, at least two bytes on, until the image data starts.
  while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
    const std::uint8_t marker = byte(at + 1);
    if (marker == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // image data or its end: no EXIF before
    const std::size_t length = (std::size_t{byte(at + 2)} << 8) | byte(at + 3);
    // The length counts its own two bytes. It is compared with what remains, not added to at, so a
    // large length cannot wrap the sum.
    if (length < 2 || jpeg.size() - (at + 2) < length) return 1;
    const std::string_view segment = jpeg.substr(at + 4, length - 2);
    constexpr std::string_view kExif("Exif\0\0", 6);
    if (marker == 0xE1 && segment.substr(0, kExif.size()) == kExif) {
      return TiffOrientation(segment.substr(kExif.size()));
    }
    at += 2 + length;
  }
  return 1;
}

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

DecodedPicture Oriented(DecodedPicture picture, int orientation) {
  if (orientation < 2 || orientation > 8 || picture.empty()) return picture;
  const int w = picture.width, h = picture.height;
  const bool swap = OrientationSwapsSides(orientation);
  DecodedPicture out;
  out.width = swap ? h : w;
  out.height = swap ? w : h;
  // Turning the picture keeps w × h pixels, so the byte count stays the same.
  out.rgba.resize(picture.rgba.size());
  out.animated = picture.animated;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const Pixel from = StoredPixel(orientation, x, y, w, h);
      // Offsets are worked out in size_t so that y × width × 4 cannot overflow an int on large
      // pictures.
      std::memcpy(&out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4],
                  &picture.rgba[(static_cast<std::size_t>(from.y) * w + from.x) * 4], 4);
    }
  }
  return out;
}

}  // namespace gallery
