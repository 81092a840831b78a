#include "tools/still_encode.h"

#include <avif/avif.h>
#include <lcms2.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace gallery {
namespace {

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string out(size, '\0');
  cmsSaveProfileToMem(profile, out.data(), &size);
  cmsCloseProfile(profile);
  return out;
}

}  // namespace

std::string WithWebpChunks(const std::string& webp, const std::string& iccProfile,
                           const std::string& exif) {
  if (iccProfile.empty() && exif.empty()) return webp;
  const WebPData image{reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size()};
  WebPMux* mux = WebPMuxCreate(&image, 1);  // a still picture or an animation
  if (mux == nullptr) return webp;
  const auto set = [mux](const char* fourcc, const std::string& contents) {
    if (contents.empty()) return;
    const WebPData chunk{reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()};
    WebPMuxSetChunk(mux, fourcc, &chunk, 1);
  };
  set("ICCP", iccProfile);
  set("EXIF", exif);
  WebPData assembled;
  WebPDataInit(&assembled);
  WebPMuxAssemble(mux, &assembled);
  std::string out(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

std::string EncodeWebp(const RgbaPixels& pixels, int width, int height,
                       const WebpOptions& options) {
  std::uint8_t* output = nullptr;
  const std::size_t size =
      options.lossless ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                       : WebPEncodeRGBA(pixels.data(), width, height, width * 4,
                                        static_cast<float>(options.quality), &output);
  std::string webp(reinterpret_cast<const char*>(output), size);
  WebPFree(output);
  return WithWebpChunks(webp, options.iccProfile, options.exif);
}

std::string EncodeAvif(const RgbaPixels& pixels, int width, int height,
                       const AvifOptions& options) {
  avifImage* image = avifImageCreate(width, height, options.depth, AVIF_PIXEL_FORMAT_YUV444);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.depth = 8;
  rgb.pixels = const_cast<std::uint8_t*>(pixels.data());
  rgb.rowBytes = static_cast<std::uint32_t>(width) * 4;
  avifImageRGBToYUV(image, &rgb);
  if (!options.iccProfile.empty()) {
    avifImageSetProfileICC(image, reinterpret_cast<const std::uint8_t*>(options.iccProfile.data()),
                           options.iccProfile.size());
  }
  if (options.quarterTurns != 0) {
    image->transformFlags |= AVIF_TRANSFORM_IROT;
    image->irot.angle = static_cast<std::uint8_t>(options.quarterTurns & 3);
  }
  avifEncoder* encoder = avifEncoderCreate();
  encoder->speed = options.speed;
  encoder->minQuantizer = encoder->maxQuantizer = options.quantizer;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = 0;
  avifRWData output = AVIF_DATA_EMPTY;
  std::string avif;
  if (avifEncoderWrite(encoder, image, &output) == AVIF_RESULT_OK) {
    avif.assign(reinterpret_cast<const char*>(output.data), output.size);
  }
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  avifImageDestroy(image);
  return avif;
}

std::string EncodeAvifGrid(const RgbaPixels& leftTile, const RgbaPixels& rightTile) {
  avifImage* tiles[2] = {};
  const RgbaPixels* sources[2] = {&leftTile, &rightTile};
  for (int i = 0; i < 2; ++i) {
    tiles[i] = avifImageCreate(64, 64, 8, AVIF_PIXEL_FORMAT_YUV444);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, tiles[i]);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.pixels = const_cast<std::uint8_t*>(sources[i]->data());
    rgb.rowBytes = 64 * 4;
    avifImageRGBToYUV(tiles[i], &rgb);
  }
  avifEncoder* encoder = avifEncoderCreate();
  encoder->speed = 10;
  avifRWData output = AVIF_DATA_EMPTY;
  std::string avif;
  if (avifEncoderAddImageGrid(encoder, 2, 1, tiles, AVIF_ADD_IMAGE_FLAG_SINGLE) == AVIF_RESULT_OK &&
      avifEncoderFinish(encoder, &output) == AVIF_RESULT_OK) {
    avif.assign(reinterpret_cast<const char*>(output.data), output.size);
  }
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  for (avifImage* tile : tiles) avifImageDestroy(tile);
  return avif;
}

std::string EncodeBmp(const RgbaPixels& pixels, int width, int height) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(height);
  std::string bmp = "BM";
  PutLittleEndian(bmp, 14 + 40 + dataSize, 4);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, 14 + 40, 4);
  PutLittleEndian(bmp, 40, 4);  // BITMAPINFOHEADER
  PutLittleEndian(bmp, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(bmp, static_cast<std::uint32_t>(height), 4);  // bottom-up rows
  PutLittleEndian(bmp, 1, 2);
  PutLittleEndian(bmp, 24, 2);
  PutLittleEndian(bmp, 0, 4);  // BI_RGB
  PutLittleEndian(bmp, dataSize, 4);
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      row += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
    row.resize(rowBytes, '\0');
    bmp += row;
  }
  return bmp;
}

std::string EncodePngWithProfile(const RgbaPixels& pixels, int width, int height,
                                 const std::string& iccProfile) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE,
               reinterpret_cast<png_const_bytep>(iccProfile.data()),
               static_cast<png_uint_32>(iccProfile.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * width * 4]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string RedBlueSwappedProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  // sRGB's primaries, red and blue exchanged.
  const cmsCIExyYTRIPLE primaries = {
      {0.1500, 0.0600, 1.0}, {0.3000, 0.6000, 1.0}, {0.6400, 0.3300, 1.0}};
  const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const std::string profile = SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return profile;
}

std::string RedBlueSwappedCmykProfile() {
  // Each grid point's naive RGB, red and blue exchanged, as the Lab an input profile gives.
  const cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  const cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab =
      cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_LabV2_16, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
  cmsStageSampleCLut16bit(
      clut,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        const auto left = [&](int i) { return 1.0 - in[i] / 65535.0; };  // ink to light
        const double rgb[3] = {left(2) * left(3), left(1) * left(3), left(0) * left(3)};
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, out, 1);
        return TRUE;
      },
      toLab, 0);
  cmsDeleteTransform(toLab);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
  cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
  const cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);  // lut16, which takes a lone table, and v2 Lab
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  return SavedProfile(profile);
}

std::string LinearGreyProfile() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const std::string profile = SavedProfile(cmsCreateGrayProfile(&white, linear));
  cmsFreeToneCurve(linear);
  return profile;
}

std::string SrgbProfile() { return SavedProfile(cmsCreate_sRGBProfile()); }

std::string ExifWithOrientation(int orientation) {
  std::string tiff("II*\0", 4);
  PutLittleEndian(tiff, 8, 4);  // IFD0 right after the header
  PutLittleEndian(tiff, 1, 2);  // one entry
  PutLittleEndian(tiff, 0x0112, 2);
  PutLittleEndian(tiff, 3, 2);  // SHORT
  PutLittleEndian(tiff, 1, 4);
  PutLittleEndian(tiff, static_cast<std::uint32_t>(orientation), 2);
  PutLittleEndian(tiff, 0, 2);
  PutLittleEndian(tiff, 0, 4);  // no next IFD
  return tiff;
}

}  // namespace gallery
