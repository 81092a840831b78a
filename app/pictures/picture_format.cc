#include "app/pictures/picture_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace gallery {
namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// An ISO-BMFF file starts with its "ftyp" box: size, "ftyp", a major brand, a minor version, and
// compatible brands up to the box's end. Browsers take it as AVIF when any brand says so.
bool IsAvif(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(4, 4) != "ftyp") return false;
  const std::uint32_t boxSize = BigEndian32(bytes, 0);
  if (boxSize < 16 || boxSize % 4 != 0) return false;
  const auto isAvifBrand = [](std::string_view brand) {
    return brand == "avif" || brand == "avis";
  };
  if (isAvifBrand(bytes.substr(8, 4))) return true;
  const std::size_t end = std::min<std::size_t>(boxSize, bytes.size());
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    if (isAvifBrand(bytes.substr(at, 4))) return true;
  }
  return false;
}

// A BITMAPFILEHEADER followed by one of the DIB headers Windows and OS/2 have defined, told
// apart by their sizes; "BM" alone starts plenty of text.
bool IsBmp(std::string_view bytes) {
  static constexpr std::array<std::uint32_t, 7> kDibHeaderSizes = {12, 40, 52, 56, 64, 108, 124};
  if (bytes.size() < 18 || !bytes.starts_with("BM")) return false;
  const std::uint32_t dibSize = LittleEndian32(bytes, 14);
  for (std::uint32_t size : kDibHeaderSizes) {
    if (size == dibSize) return true;
  }
  return false;
}

}  // namespace

PictureFormat SniffPicture(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8\xFF")) return PictureFormat::kJpeg;
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return PictureFormat::kPng;
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return PictureFormat::kGif;
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return PictureFormat::kWebp;
  }
  if (IsAvif(bytes)) return PictureFormat::kAvif;
  if (IsBmp(bytes)) return PictureFormat::kBmp;
  return PictureFormat::kNone;
}

std::string_view FormatExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng:
      return ".png";
    case PictureFormat::kGif:
      return ".gif";
    case PictureFormat::kWebp:
      return ".webp";
    case PictureFormat::kAvif:
      return ".avif";
    case PictureFormat::kBmp:
      return ".bmp";
    case PictureFormat::kJpeg:
    case PictureFormat::kNone:
      break;
  }
  return ".jpg";
}

}  // namespace gallery
