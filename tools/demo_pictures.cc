/*
 * Draws a simple synthetic face for an album and picture number and encodes it in several image
 * formats as demo content. Draw yields RGB pixels whose colours, face size and band position
 * follow from album and number alone, so one pair always gives the same pixels. DrawRgba adds an
 * alpha channel, optionally clearing every pixel of the corner colour, and DemoMixedPicture picks
 * the format from number % 7, the same choice DemoMixedExtension names.
 */
#include "tools/demo_pictures.h"

#include <vector>

#include "tools/picture_encode.h"
#include "tools/still_encode.h"

namespace gallery {
namespace {

// Twice the size of a picture box, so the pictures stay sharp on a screen of double density.
constexpr int kScale = 2;
constexpr int kWidth = 160 * kScale;
constexpr int kHeight = 140 * kScale;

struct Rgb {
  unsigned char r, g, b;
};

// Maps degrees onto the edge of the colour wheel in six 60-degree sectors, then mixes light
// percent toward white: Hue(90, 50) has sector 1 and x 127, so (128, 255, 0) becomes (191, 255,
// 127).
Rgb Hue(int degrees, int light) {
  // The double modulo wraps negative degrees too: -30 becomes 330.
  const int h = ((degrees % 360) + 360) % 360;
  const int x = (h % 60) * 255 / 60;
  int r, g, b;
  switch (h / 60) {
    case 0:
      r = 255, g = x, b = 0;
      break;
    case 1:
      r = 255 - x, g = 255, b = 0;
      break;
    case 2:
      r = 0, g = 255, b = x;
      break;
    case 3:
      r = 0, g = 255 - x, b = 255;
      break;
    case 4:
      r = x, g = 0, b = 255;
      break;
    default:
      r = 255, g = 0, b = 255 - x;
      break;
  }
  const auto mix = [light](int c) {
    return static_cast<unsigned char>((c * (100 - light) + 255 * light) / 100);
  };
  return {mix(r), mix(g), mix(b)};
}

// RGB pixels, rows top to bottom.
std::vector<unsigned char> Draw(int album, int number) {
  const Rgb background = Hue(album * 47 + number * 23, 55);
  // The face hue lies opposite the background's on the wheel and is barely lightened, so the two
  // contrast.
  const Rgb face = Hue(album * 47 + number * 23 + 180, 10);
  const Rgb band = Hue(number * 97, 0);
  const int cx = kWidth / 2;
  const int cy = kHeight / 2 + 5 * kScale;
  // Radius runs from 35 to 54 box units for a non-negative number, since number * 7 % 20 is 0 to
  // 19.
  const int radius = (35 + (number * 7) % 20) * kScale;
  // The band, 10 units high, starts 0 to 127 units down, so it ends inside the 140-unit box.
  const int bandY = (number * 13) % (140 - 12) * kScale;
  // eyeSize is compared with a squared distance: 30 * 2 * 2 is 120, an eye radius of about 11
  // pixels.
  const int eye = 14 * kScale, eyeUp = 10 * kScale, eyeSize = 30 * kScale * kScale;
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int dx = x - cx, dy = y - cy;
      Rgb c = background;
      // Later tests overwrite earlier ones, so eyes lie over the band, which lies over the face.
      if (dx * dx + dy * dy < radius * radius) c = face;
      if (y >= bandY && y < bandY + 10 * kScale) c = band;
      // Eyes, so it reads as a face.
      if ((dx + eye) * (dx + eye) + (dy + eyeUp) * (dy + eyeUp) < eyeSize ||
          (dx - eye) * (dx - eye) + (dy + eyeUp) * (dy + eyeUp) < eyeSize) {
        c = {20, 20, 20};
      }
      // Three bytes per pixel, rows in order: pixel (x, y) starts at (y * 320 + x) * 3.
      unsigned char* p = &pixels[(y * kWidth + x) * 3];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  }
  return pixels;
}

}  // namespace

std::string DemoJpeg(int album, int number) {
  // Three channels at quality 88.
  return EncodeJpeg(Draw(album, number), kWidth, kHeight, 3, 88);
}

std::string DemoPng(int album, int number) {
  return EncodePng(Draw(album, number), kWidth, kHeight, 3);
}

namespace {

// RGBA pixels of Draw's picture; with a transparent background when `clear`.
RgbaPixels DrawRgba(int album, int number, bool clear) {
  const std::vector<unsigned char> rgb = Draw(album, number);
  // Any pixel with exactly the top-left pixel's colour counts as background, wherever it lies.
  const unsigned char* corner = rgb.data();
  RgbaPixels rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
    const unsigned char* p = &rgb[i * 3];
    const bool background = p[0] == corner[0] && p[1] == corner[1] && p[2] == corner[2];
    rgba[i * 4] = p[0], rgba[i * 4 + 1] = p[1], rgba[i * 4 + 2] = p[2];
    // Clearing sets only alpha to 0; the colour bytes stay as drawn.
    rgba[i * 4 + 3] = clear && background ? 0 : 255;
  }
  return rgba;
}

}  // namespace

std::string DemoMixedExtension(int number) {
  static const char* const kExtensions[] = {"jpg", "gif", "webp", "webp", "avif", "bmp", "png"};
  return kExtensions[number % 7];
}

DemoFile DemoMixedPicture(int album, int number) {
  switch (number % 7) {
    case 1:
      // This picture ignores album and number; only the size and the two literals reach the
      // encoder.
      return {EncodeAnimatedGif(kWidth, kHeight, 12, 8), "gif", "image/gif"};
    case 2:
      return {EncodeWebp(DrawRgba(album, number, false), kWidth, kHeight, {}), "webp",
              "image/webp"};
    case 3: {
      WebpOptions lossless;
      lossless.lossless = true;
      // Lossless WebP, with the background transparent.
      return {EncodeWebp(DrawRgba(album, number, true), kWidth, kHeight, lossless), "webp",
              "image/webp"};
    }
    case 4: {
      AvifOptions avif;
      avif.quantizer = 20;
      return {EncodeAvif(DrawRgba(album, number, false), kWidth, kHeight, avif), "avif",
              "image/avif"};
    }
    case 5:
      return {EncodeBmp(DrawRgba(album, number, false), kWidth, kHeight), "bmp", "image/bmp"};
    case 6:
      return {EncodePng(DrawRgba(album, number, true), kWidth, kHeight, 4), "png", "image/png"};
    default:
      return {DemoJpeg(album, number), "jpg", "image/jpeg"};
  }
}

}  // namespace gallery
