// Decoding a 2000 × 1500 picture of each still format at box size (184 × 144), as the album's
// boxes do, beside the same library decoding it whole with its plainest call: what decoding at
// box size saves (WebP scales as it decodes; AVIF, PNG, GIF and BMP decode whole and then fit).

#include <avif/avif.h>
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/pictures/picture_decoder.h"
#include "tools/picture_encode.h"
#include "tools/still_encode.h"

namespace gallery::bench {
namespace {

constexpr int kWidth = 2000, kHeight = 1500;

// Smooth gradients with soft waves of detail, like bench/big_jpeg.h's photo.
const RgbaPixels& Photo() {
  // Built once, on the first call, and shared by every encoder: 2000 × 1500 × 4 = 12,000,000
  // bytes. Red rises with x (x = 1000 gives 127) and green rises with y. Blue swings between 28
  // and 228 around 128. Alpha is always opaque.
  static const RgbaPixels pixels = [] {
    RgbaPixels p(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Pixels are stored row by row, four bytes each. For example, x = 0, y = 1 starts at byte
        // 8000.
        unsigned char* q = &p[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        q[0] = static_cast<unsigned char>(x * 255 / kWidth);
        q[1] = static_cast<unsigned char>(y * 255 / kHeight);
        q[2] = static_cast<unsigned char>(128 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0));
        q[3] = 255;
      }
    }
    return p;
  }();
  return pixels;
}

const std::string& Webp() {
  // Each encoded picture is made once, on first use. Box(state, Webp()) evaluates it before the
  // timing loop starts, so encoding is never timed.
  static const std::string bytes = EncodeWebp(Photo(), kWidth, kHeight, WebpOptions());
  return bytes;
}
const std::string& Avif() {
  static const std::string bytes = [] {
    AvifOptions options;
    options.quantizer = 24;
    return EncodeAvif(Photo(), kWidth, kHeight, options);
  }();
  return bytes;
}
const std::string& Png() {
  static const std::string bytes = EncodePng(Photo(), kWidth, kHeight, 4);
  return bytes;
}
const std::string& Bmp() {
  static const std::string bytes = EncodeBmp(Photo(), kWidth, kHeight);
  return bytes;
}

// A still GIF: one frame of a band over a grey gradient.
const std::string& Gif() {
  static const std::string bytes = EncodeAnimatedGif(kWidth, kHeight, 1, 10, 1);
  return bytes;
}

// Runs each iteration through the program's own decoder at box size. An empty result marks the
// benchmark as errored, but the loop still runs on. DoNotOptimize on the pixel pointer keeps the
// decode from being dropped.
void Box(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    const DecodedPicture picture = DecodePicture(bytes, 184, 144);
    if (picture.empty()) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(picture.rgba.data());
  }
}

void BM_WebpDecodeAtBoxSize(benchmark::State& state) { Box(state, Webp()); }
// WebPDecodeRGBA allocates a full 2000 × 1500 RGBA buffer on every iteration and frees it again.
// That allocation is part of the baseline's time.
void BM_WebpBaselineFullSize(benchmark::State& state) {
  const std::string& bytes = Webp();
  for (auto _ : state) {
    int w = 0, h = 0;
    std::uint8_t* rgba =
        WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &w, &h);
    benchmark::DoNotOptimize(rgba);
    WebPFree(rgba);
  }
}

void BM_AvifDecodeAtBoxSize(benchmark::State& state) { Box(state, Avif()); }
// The decoder and image are created and destroyed inside the loop. The YUV-to-RGBA conversion at 8
// bits per channel brings the result to the same pixel layout the other decodes produce.
void BM_AvifBaselineFullSize(benchmark::State& state) {
  const std::string& bytes = Avif();
  for (auto _ : state) {
    avifDecoder* decoder = avifDecoderCreate();
    avifImage* image = avifImageCreateEmpty();
    avifDecoderReadMemory(decoder, image, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          bytes.size());
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    avifRGBImageAllocatePixels(&rgb);
    avifImageYUVToRGB(image, &rgb);
    benchmark::DoNotOptimize(rgb.pixels);
    avifRGBImageFreePixels(&rgb);
    avifImageDestroy(image);
    avifDecoderDestroy(decoder);
  }
}

void BM_PngDecodeAtBoxSize(benchmark::State& state) { Box(state, Png()); }
// The output buffer is allocated once, outside the loop, so only the read itself is timed. A row
// stride of 0 lets libpng derive the stride from the width and format.
void BM_PngBaselineFullSize(benchmark::State& state) {
  const std::string& bytes = Png();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // png_image is zeroed and given its version on every iteration, as libpng's simplified API
    // requires before each read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    image.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// A read cursor over the encoded bytes. It holds a reference, so the string must outlive it; Gif()
// returns a static.
struct GifInput {
  const std::string& bytes;
  std::size_t at = 0;
};

// giflib's read callback copies at most `length` bytes from the cursor and returns how many it
// copied. For example, with 1000 bytes, at = 990 and length = 16, it copies 10, and after that it
// returns 0.
int ReadGif(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(length), in->bytes.size() - in->at);
  std::copy_n(in->bytes.data() + in->at, n, out);
  in->at += n;
  return static_cast<int>(n);
}

void BM_GifDecodeAtBoxSize(benchmark::State& state) { Box(state, Gif()); }
// giflib's whole-file read, and the palette looked up for every pixel.
void BM_GifBaselineFullSize(benchmark::State& state) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // A fresh cursor on every iteration, so each decode starts at byte 0.
    GifInput in{Gif()};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadGif, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
      state.SkipWithError("not decoded");
      break;
    }
    const SavedImage& image = gif->SavedImages[0];
    // The frame's own palette wins over the file's global one.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const std::size_t pixels =
        static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
    // The second bound stops writing once the 12,000,000-byte buffer is full, even if the frame is
    // larger. The modulo keeps every index inside the palette.
    for (std::size_t i = 0; i < pixels && i * 4 < rgba.size(); ++i) {
      const GifColorType& c = map->Colors[image.RasterBits[i] % map->ColorCount];
      rgba[i * 4] = c.Red, rgba[i * 4 + 1] = c.Green, rgba[i * 4 + 2] = c.Blue,
               rgba[i * 4 + 3] = 255;
    }
    benchmark::DoNotOptimize(rgba.data());
    DGifCloseFile(gif, &error);
  }
}

void BM_BmpDecodeAtBoxSize(benchmark::State& state) { Box(state, Bmp()); }
void BM_BmpBaselineFullSize(benchmark::State& state) {
  const std::string& bytes = Bmp();
  for (auto _ : state) {
    // fromRawData wraps the bytes without copying them. The conversion to RGBA8888 makes the
    // output match the other decoders'.
    QImage image = QImage::fromData(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), "BMP");
    image.convertTo(QImage::Format_RGBA8888);
    benchmark::DoNotOptimize(image.constBits());
  }
}

// Each format's box-size decode and its baseline are registered side by side, so they run one
// after the other in the same run.
BENCHMARK(BM_WebpDecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebpBaselineFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvifDecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvifBaselineFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBaselineFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifBaselineFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpBaselineFullSize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gallery::bench

BENCHMARK_MAIN();
