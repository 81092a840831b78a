#pragma once

#include <string>

namespace gallery {

// Avatar-sized pictures for the demo site, each visibly its own: a coloured background, a face
// of another colour and a band whose place depends on the number. Deterministic.
[[nodiscard]] std::string DemoJpeg(int album, int number);
[[nodiscard]] std::string DemoPng(int album, int number);

// A picture of the demo's album of many formats, as a site of today serves them: by number, a
// JPEG, an animated GIF, a lossy WebP, a lossless WebP and a PNG whose background is transparent,
// an AVIF and a BMP, round and round.
struct DemoFile {
  std::string bytes;
  std::string extension;    // "jpg", "gif", "webp", "png", "avif", "bmp"
  std::string contentType;  // what the demo's server labels it
};
[[nodiscard]] DemoFile DemoMixedPicture(int album, int number);
// DemoMixedPicture(album, number).extension, without encoding it.
[[nodiscard]] std::string DemoMixedExtension(int number);

}  // namespace gallery
