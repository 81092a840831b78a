#include "tools/picture_encode.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gallery {

std::string EncodeJpeg(const std::vector<unsigned char>& pixels, int width, int height,
                       int components, int quality, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row[1] = {const_cast<unsigned char*>(&pixels[info.next_scanline * stride])};
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);  // jpeg_mem_dest's buffer is malloc'ed
  return bytes;
}

std::string EncodePng(const std::vector<unsigned char>& pixels, int width, int height,
                      int components) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = components == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

namespace {

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
  return size;
}

// A grey ramp in the lower half of the palette, a red ramp in the upper half.
ColorMapObject* BandPalette() {
  ColorMapObject* palette = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<GifByteType>((i % 128) * 2);
    palette->Colors[i] = {level, static_cast<GifByteType>(i < 128 ? level : 0),
                          static_cast<GifByteType>(i < 128 ? level : 0)};
  }
  return palette;
}

bool PutLoops(GifFileType* gif, int plays) {
  if (plays == 1) return true;
  static const GifByteType kNetscape[] = "NETSCAPE2.0";
  const int loops = plays == 0 ? 0 : plays - 1;
  const GifByteType count[] = {1, static_cast<GifByteType>(loops & 0xFF),
                               static_cast<GifByteType>(loops >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutBandFrame(GifFileType* gif, int width, int height, int frame, int frames, int delayCs) {
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delayCs, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
      EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK) {
    return false;
  }
  const int bandLeft = width * frame / frames;
  const int bandRight = std::max(bandLeft + 1, width * (frame + 1) / frames);
  std::string line(static_cast<std::size_t>(width), '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool band = x >= bandLeft && x < bandRight;
      line[static_cast<std::size_t>(x)] =
          static_cast<char>(band ? 255 : (x + y) * 127 / (width + height));
    }
    if (EGifPutLine(gif, reinterpret_cast<GifPixelType*>(line.data()), width) != GIF_OK)
      return false;
  }
  return true;
}

}  // namespace

std::string EncodeAnimatedGif(int width, int height, int frames, int delayCs, int plays) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  ColorMapObject* palette = BandPalette();
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, palette) == GIF_OK && PutLoops(gif, plays);
  for (int frame = 0; ok && frame < frames; ++frame) {
    ok = PutBandFrame(gif, width, height, frame, frames, delayCs);
  }
  GifFreeMapObject(palette);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : std::string();
}

}  // namespace gallery
