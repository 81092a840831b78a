
#include <string_view>

#include "app/pictures/picture_format.h"

namespace gallery {

PictureFormat SniffPicture(std::string_view bytes) {
  if (bytes.size() < 12) return PictureFormat::kNone;
  if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") return PictureFormat::kGif;
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return PictureFormat::kPng;
  if (bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return PictureFormat::kWebp;
  if (bytes.substr(4, 8) == "ftypavis" || bytes.substr(4, 8) == "ftypavif") {
    return PictureFormat::kAvif;
  }
  return PictureFormat::kNone;
}

}  // namespace gallery
