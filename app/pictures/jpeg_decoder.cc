// JPEG through libjpeg-turbo, decoded at the smallest 1/8 step that still covers the box.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "app/pictures/colour_profile.h"
#include "app/pictures/exif_orientation.h"
#include "app/pictures/still_decoders.h"

namespace gallery {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// decoder instead of letting the default handler end the process.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr) {}  // warnings are not printed

// Owns a decompressor; jpeg_destroy_decompress is safe at any stage after jpeg_create_decompress.
struct JpegDecompressor {
  jpeg_decompress_struct info{};
  JpegError error{};
  jpeg_progress_mgr progress{};
  ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
};

// Called by libjpeg as it works; ends the decoding of a picture with too many scans.
void OnJpegProgress(j_common_ptr info) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxJpegScans)
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// The smallest scale n/8 at which the picture still covers the box, keeping its aspect ratio.
unsigned ScaleEighths(unsigned width, unsigned height, int fitWidth, int fitHeight) {
  if (fitWidth <= 0 || fitHeight <= 0) return 8;
  for (unsigned n = 1; n < 8; ++n) {
    if (width * n / 8 >= static_cast<unsigned>(fitWidth) ||
        height * n / 8 >= static_cast<unsigned>(fitHeight)) {
      return n;
    }
  }
  return 8;
}

void ToRgba(const std::uint8_t* row, int width, int components, bool adobeCmyk, std::uint8_t* out) {
  for (int x = 0; x < width; ++x, row += components, out += 4) {
    if (components == 4) {
      // Adobe writes CMYK inverted; either way, R = (255 - C) * (255 - K) / 255 on plain values.
      const int c = adobeCmyk ? row[0] : 255 - row[0];
      const int m = adobeCmyk ? row[1] : 255 - row[1];
      const int y = adobeCmyk ? row[2] : 255 - row[2];
      const int k = adobeCmyk ? row[3] : 255 - row[3];
      out[0] = static_cast<std::uint8_t>(c * k / 255);
      out[1] = static_cast<std::uint8_t>(m * k / 255);
      out[2] = static_cast<std::uint8_t>(y * k / 255);
    } else if (components == 3) {
      out[0] = row[0], out[1] = row[1], out[2] = row[2];
    } else {
      out[0] = out[1] = out[2] = row[0];
    }
    out[3] = 255;
  }
}

// The ICC profile of the APP2 markers libjpeg kept, empty when there is none.
std::string IccProfile(j_decompress_ptr info) {
  JOCTET* data = nullptr;
  unsigned int size = 0;
  if (!jpeg_read_icc_profile(info, &data, &size)) return {};
  const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The picture as stored, at the scale that covers fitWidth × fitHeight, and its ICC profile.
DecodedPicture DecodeScaled(std::string_view bytes, int fitWidth, int fitHeight,
                            std::string& iccProfile) {
  JpegDecompressor d;
  d.info.err = jpeg_std_error(&d.error.manager);
  d.error.manager.error_exit = OnJpegError;
  d.error.manager.output_message = OnJpegMessage;
  DecodedPicture picture;
  std::vector<std::uint8_t> row;
  CmykToSrgb cmykProfile({}, false);  // like the others, made before the jump point it outlives
  if (setjmp(d.error.jump)) return PictureFailure(PictureFault::kDamaged);
  jpeg_create_decompress(&d.info);
  d.progress.progress_monitor = OnJpegProgress;
  d.info.progress = &d.progress;
  d.info.mem->max_memory_to_use = kMaxJpegWorkingBytes;  // beyond it libjpeg fails, as it has no
                                                         // backing store to spill to
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);  // the ICC profile's pieces
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
    return PictureFailure(PictureFault::kDamaged);
  }
  if (static_cast<std::uint64_t>(d.info.image_width) * d.info.image_height > kMaxPicturePixels) {
    return PictureFailure(PictureFault::kTooLarge);
  }
  const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = cmyk ? JCS_CMYK : d.info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  d.info.scale_num = ScaleEighths(d.info.image_width, d.info.image_height, fitWidth, fitHeight);
  d.info.scale_denom = 8;
  if (d.info.scale_num < 8) {
    // Shrunk pictures lose the detail that the careful methods preserve; take the fast ones.
    d.info.dct_method = JDCT_IFAST;
    d.info.do_fancy_upsampling = FALSE;
  }
  iccProfile = IccProfile(&d.info);
  if (cmyk) cmykProfile = CmykToSrgb(iccProfile, d.info.saw_Adobe_marker);
  if (cmykProfile.Usable()) iccProfile.clear();  // applied here, row by row
  jpeg_calc_output_dimensions(&d.info);          // never more pixels than the source's
  jpeg_start_decompress(&d.info);
  picture.width = static_cast<int>(d.info.output_width);
  picture.height = static_cast<int>(d.info.output_height);
  const int components = d.info.output_components;
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  row.resize(static_cast<std::size_t>(picture.width) * components);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const JDIMENSION y = d.info.output_scanline;
    if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
    std::uint8_t* out = picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4;
    if (cmykProfile.Usable()) {
      cmykProfile.ConvertRow(row.data(), picture.width, out);
    } else {
      ToRgba(row.data(), picture.width, components, d.info.saw_Adobe_marker, out);
    }
  }
  jpeg_finish_decompress(&d.info);
  return picture;
}

}  // namespace

DecodedPicture DecodeJpeg(std::string_view bytes, int fitWidth, int fitHeight) {
  // Turned upright as browsers show it; a quarter turn swaps which side must cover which.
  const int orientation = ExifOrientation(bytes);
  const bool swap = OrientationSwapsSides(orientation);
  std::string iccProfile;
  DecodedPicture picture =
      DecodeScaled(bytes, swap ? fitHeight : fitWidth, swap ? fitWidth : fitHeight, iccProfile);
  if (picture.empty()) return picture;
  // Left at libjpeg's scale, which covers the box: the caller's FitPicture makes the last step.
  picture = Oriented(std::move(picture), orientation);
  ConvertToSrgb(iccProfile, picture);
  return picture;
}

}  // namespace gallery
