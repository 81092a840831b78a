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

// The size a BMP header claims: 16-bit sides in OS/2's 12-byte header, 32-bit ones (a negative
// height for top-down rows) in the others. Read here as Qt refuses sizes it finds too large as
// broken headers, and those are pictures too large to show.
std::uint64_t ClaimedPixels(std::string_view bytes) {
  const auto at = [bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const auto little = [&at](std::size_t i, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | at(i + static_cast<std::size_t>(k));
    return v;
  };
  if (bytes.size() < 26) return 0;
  if (little(14, 4) == 12) return std::uint64_t{little(18, 2)} * little(20, 2);
  const auto width = static_cast<std::int32_t>(little(18, 4));
  const auto height = static_cast<std::int32_t>(little(22, 4));
  return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(width))) *
         static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
}

}  // namespace

DecodedPicture ReadBmp(std::string_view bytes) {
  if (ClaimedPixels(bytes) > kMaxPicturePixels) return Failure(PictureFault::kTooLarge);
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
