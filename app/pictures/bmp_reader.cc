// BMP through Qt's reader, which Qt keeps fuzzed and which reads every BMP header Windows and OS/2
// wrote (bit fields, RLE, palettes). The one file of app/pictures that uses Qt; it builds as a
// library of its own (gallery_bmp_reader), so the others stay free of it.
#include "app/pictures/bmp_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace gallery {
namespace {

DecodedPicture Failure(PictureFault fault) {
  DecodedPicture picture;
  picture.fault = fault;
  return picture;
}

// Qt refuses to allocate a decoded image above its allocation limit, 128 MB unless told: raised
// to what the largest picture shown takes, so that a BMP within kMaxPicturePixels is shown like
// any other. Set while the program starts, before any thread reads it.
constexpr int kQtAllocationLimitMb = static_cast<int>(kMaxPicturePixels * 4 / (1 << 20) + 1);
[[maybe_unused]] const bool kAllocationLimitSet = [] {
  QImageReader::setAllocationLimit(kQtAllocationLimitMb);
  return true;
}();

// What a BMP's headers say of its pixels: 16-bit sides in OS/2's 12-byte header, 32-bit ones (a
// negative height for top-down rows) in the others. Qt reads them too, but takes sizes it finds
// too large for broken headers, and leaves the rows of a file cut short as its memory happened
// to hold; both are told here first.
struct BmpHeader {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = 0;  // 0 (none) and 3 (bit fields) store whole rows
  std::uint32_t pixelsAt = 0;
};

BmpHeader ReadHeader(std::string_view bytes) {
  const auto little = [bytes](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) {
      v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    }
    return v;
  };
  const auto side = [](std::uint32_t v) {
    return static_cast<std::uint64_t>(
        std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(v))));
  };
  BmpHeader header;
  if (bytes.size() < 26) return header;
  header.pixelsAt = little(10, 4);
  if (little(14, 4) == 12) {
    header.width = little(18, 2), header.height = little(20, 2),
    header.bitsPerPixel = little(24, 2);
  } else if (bytes.size() >= 34) {
    header.width = side(little(18, 4)), header.height = side(little(22, 4));
    header.bitsPerPixel = little(28, 2), header.compression = little(30, 4);
  }
  return header;
}

// Whether an uncompressed BMP's file ends before its last row does.
bool CutShort(const BmpHeader& header, std::size_t size) {
  // RLE runs may end anywhere: such a file is left to Qt.
  if (header.compression != 0 && header.compression != 3) return false;
  const std::uint64_t rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
  return header.pixelsAt + rowBytes * header.height > size;
}

}  // namespace

DecodedPicture ReadBmp(std::string_view bytes) {
  const BmpHeader header = ReadHeader(bytes);
  if (header.width * header.height > kMaxPicturePixels) return Failure(PictureFault::kTooLarge);
  if (CutShort(header, bytes.size())) return Failure(PictureFault::kDamaged);
  // The bytes are read in place: QByteArray::fromRawData copies nothing.
  const QByteArray data =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return Failure(PictureFault::kDamaged);
  QImageReader reader(&buffer, "bmp");
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();  // from the header alone
  if (!size.isValid() || size.isEmpty()) return Failure(PictureFault::kDamaged);
  if (static_cast<std::uint64_t>(size.width()) * size.height() > kMaxPicturePixels) {
    return Failure(PictureFault::kTooLarge);
  }
  QImage image = reader.read();
  if (image.isNull()) return Failure(PictureFault::kDamaged);
  image.convertTo(QImage::Format_RGBA8888);
  DecodedPicture picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y) {
    const uchar* row = image.constScanLine(y);
    std::copy_n(row, rowBytes, &picture.rgba[y * rowBytes]);
  }
  return picture;
}

}  // namespace gallery
