#pragma once

// Encoding RGBA pixels as WebP (libwebp), AVIF (libavif) and BMP in memory, and making ICC
// profiles (lcms2), for the fixtures of the picture tests, fuzz seeds and benchmarks.

#include <string>
#include <vector>

namespace gallery {

// pixels: width × height × 4 bytes (RGBA), rows top to bottom.
using RgbaPixels = std::vector<unsigned char>;

struct WebpOptions {
  bool lossless = false;
  int quality = 90;
  std::string iccProfile;  // an ICCP chunk when not empty
  std::string exif;        // an EXIF chunk (a TIFF structure) when not empty
};
[[nodiscard]] std::string EncodeWebp(const RgbaPixels& pixels, int width, int height,
                                     const WebpOptions& options);
// A WebP, still or animated, with ICCP and EXIF chunks added where they are not empty.
[[nodiscard]] std::string WithWebpChunks(const std::string& webp, const std::string& iccProfile,
                                         const std::string& exif);

struct AvifOptions {
  int depth = 8;           // 8, 10 or 12 bits
  int quantizer = 0;       // 0 (best) … 63
  int speed = 10;          // libaom's fastest
  int quarterTurns = 0;    // an irot box turning it that many quarters anticlockwise when shown
  std::string iccProfile;  // a colr box of an ICC profile when not empty
};
[[nodiscard]] std::string EncodeAvif(const RgbaPixels& pixels, int width, int height,
                                     const AvifOptions& options);

// A grid of two 64 × 64 tiles side by side (128 × 64), the form cameras and large AVIFs take.
[[nodiscard]] std::string EncodeAvifGrid(const RgbaPixels& leftTile, const RgbaPixels& rightTile);

// An uncompressed 24-bit BMP (the alpha is dropped).
[[nodiscard]] std::string EncodeBmp(const RgbaPixels& pixels, int width, int height);

// An 8-bit RGBA PNG with an iCCP chunk holding iccProfile.
[[nodiscard]] std::string EncodePngWithProfile(const RgbaPixels& pixels, int width, int height,
                                               const std::string& iccProfile);

// An RGB profile with sRGB's tone curves whose red and blue primaries are exchanged: its pure red
// is sRGB's pure blue. Browsers that apply profiles show (255, 0, 0) in it as blue.
[[nodiscard]] std::string RedBlueSwappedProfile();
// A CMYK profile that prints each ink as the naive conversion would, red and blue exchanged: its
// magenta and yellow (red) is sRGB's blue.
[[nodiscard]] std::string RedBlueSwappedCmykProfile();
// A grey profile of linear light: a stored 200 is sRGB's 229, 50 is 124.
[[nodiscard]] std::string LinearGreyProfile();
// sRGB as lcms2 writes it: applying it must change nothing.
[[nodiscard]] std::string SrgbProfile();

// A TIFF structure (as EXIF chunks hold it) whose IFD0 gives only the orientation.
[[nodiscard]] std::string ExifWithOrientation(int orientation);

}  // namespace gallery
