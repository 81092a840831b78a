// PNG through libpng's full reader, which also gives the iCCP and eXIf chunks. An APNG's default
// picture is its first frame; FirstAnimationFrame plays the rest.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <string>
#include <vector>

#include "app/pictures/colour_profile.h"
#include "app/pictures/exif_orientation.h"
#include "app/pictures/picture_fit.h"
#include "app/pictures/still_decoders.h"
#include "app/pictures/stored_look.h"

namespace gallery {
namespace {

struct MemoryReader {
  std::string_view bytes;
  std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->at < length) png_error(png, "cut short");
  std::copy_n(reader->bytes.data() + reader->at, length, reinterpret_cast<char*>(out));
  reader->at += length;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}  // warnings are not printed

// Owns the reader and its info; png_destroy_read_struct is safe with either still null.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// What the chunks before the pixels say about showing them.
struct PngMetadata {
  std::string iccProfile;
  int orientation = 1;
};

PngMetadata ReadMetadata(png_structp png, png_infop info) {
  PngMetadata metadata;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  // An sRGB chunk wins over a profile, as the PNG format says.
  if (!png_get_valid(png, info, PNG_INFO_sRGB) &&
      png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
    metadata.iccProfile.assign(reinterpret_cast<const char*>(profile), profileSize);
  }
  png_bytep exif = nullptr;
  png_uint_32 exifSize = 0;
  if (png_get_eXIf_1(png, info, &exifSize, &exif)) {
    metadata.orientation =
        TiffOrientation(std::string_view(reinterpret_cast<const char*>(exif), exifSize));
  }
  return metadata;
}

// Every kind of PNG as 8-bit RGBA; gAMA is honoured when no profile says more.
void AskForRgba(png_structp png, png_infop info, bool hasProfile) {
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  if (!hasProfile && !png_get_valid(png, info, PNG_INFO_sRGB)) {
    png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_DEFAULT_sRGB);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// The size the IHDR chunk claims, read before libpng: png_read_info reads on to the first IDAT,
// and a header with nothing after it is a picture too large as much as a damaged one.
std::uint64_t ClaimedPixels(std::string_view bytes) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return 0;
  const auto big = [bytes](std::size_t at) {
    return png_get_uint_32(reinterpret_cast<png_const_bytep>(bytes.data() + at));
  };
  return std::uint64_t{big(16)} * big(20);
}

}  // namespace

StoredLook PngLook(std::string_view bytes) {
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (r.png == nullptr) return {};
  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) return {};
  MemoryReader reader{bytes, 0};
  PngMetadata metadata;
  if (setjmp(png_jmpbuf(r.png))) return {};
  png_set_read_fn(r.png, &reader, ReadFromMemory);
  png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(r.png, r.info);  // the chunks before the first IDAT: no pixel is decoded
  metadata = ReadMetadata(r.png, r.info);
  return {std::move(metadata.iccProfile), metadata.orientation, 1};
}

DecodedPicture DecodePng(std::string_view bytes, int fitWidth, int fitHeight) {
  if (ClaimedPixels(bytes) > kMaxPicturePixels) return PictureFailure(PictureFault::kTooLarge);
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (r.png == nullptr) return PictureFailure(PictureFault::kDamaged);
  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) return PictureFailure(PictureFault::kDamaged);
  MemoryReader reader{bytes, 0};
  DecodedPicture picture;
  PngMetadata metadata;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(r.png))) return PictureFailure(PictureFault::kDamaged);
  png_set_read_fn(r.png, &reader, ReadFromMemory);
  // libpng's own limit on a side (a million) is lifted: kMaxPicturePixels is the one that counts,
  // and a picture over it is kTooLarge, not damaged.
  png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  if (static_cast<std::uint64_t>(width) * height > kMaxPicturePixels) {
    return PictureFailure(PictureFault::kTooLarge);
  }
  metadata = ReadMetadata(r.png, r.info);
  AskForRgba(r.png, r.info, !metadata.iccProfile.empty());
  if (png_get_rowbytes(r.png, r.info) != static_cast<std::size_t>(width) * 4) {
    return PictureFailure(PictureFault::kFormat);
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &picture.rgba[std::size_t{y} * width * 4];
  png_read_image(r.png, rows.data());
  const bool swap = OrientationSwapsSides(metadata.orientation);
  picture =
      FitPicture(std::move(picture), swap ? fitHeight : fitWidth, swap ? fitWidth : fitHeight);
  picture = Oriented(std::move(picture), metadata.orientation);
  ConvertToSrgb(metadata.iccProfile, picture);
  return picture;
}

}  // namespace gallery
