// WebP through libwebp: lossy, lossless and alpha, scaled by libwebp itself while it decodes. An
// animated WebP that FirstAnimationFrame does not play shows its first frame, found by libwebp's
// demuxer, which also gives the EXIF and ICCP chunks.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/pictures/colour_profile.h"
#include "app/pictures/exif_orientation.h"
#include "app/pictures/picture_fit.h"
#include "app/pictures/still_decoders.h"
#include "app/pictures/stored_look.h"

namespace gallery {
namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

std::string Chunk(const WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator chunk;
  std::string contents;
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) {
    contents.assign(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
  }
  WebPDemuxReleaseChunkIterator(&chunk);
  return contents;
}

// The EXIF chunk holds a TIFF structure; some writers put JPEG's "Exif\0\0" before it.
int ExifChunkOrientation(std::string_view exif) {
  constexpr std::string_view kJpegPrefix("Exif\0\0", 6);
  if (exif.starts_with(kJpegPrefix)) exif.remove_prefix(kJpegPrefix.size());
  return TiffOrientation(exif);
}

PictureFault FaultOf(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return PictureFault::kNone;
    case VP8_STATUS_OUT_OF_MEMORY:
      return PictureFault::kTooLarge;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return PictureFault::kFormat;
    default:
      return PictureFault::kDamaged;
  }
}

// One WebP bitstream (a whole still file, or an animation frame's) decoded to width × height,
// which libwebp scales to while it decodes when that is smaller than the bitstream's own size.
DecodedPicture DecodeBitstream(const std::uint8_t* data, std::size_t size, int width, int height) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return PictureFailure(PictureFault::kFormat);
  const VP8StatusCode features = WebPGetFeatures(data, size, &config.input);
  if (features != VP8_STATUS_OK) return PictureFailure(FaultOf(features));
  if (width != config.input.width || height != config.input.height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    if (width * 2 <= config.input.width) {
      // Shrunk at least by half, a picture loses what the loop filter and the smooth chroma
      // upsampling add; skip them, as JPEG's box decoding takes libjpeg's fast methods.
      config.options.bypass_filtering = 1;
      config.options.no_fancy_upsampling = 1;
    }
  } else {
    // Whole, for the closer look: libwebp filters on a thread of its own beside the decoding.
    config.options.use_threads = 1;
  }
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture.rgba.data();
  config.output.u.RGBA.stride = width * 4;
  config.output.u.RGBA.size = picture.rgba.size();
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return PictureFailure(FaultOf(status));
  return picture;
}

// The first frame of an animation, drawn on the canvas scaled to `canvas`: on a transparent
// canvas, as browsers start an animation, whatever its background colour says.
DecodedPicture FirstFrame(const WebPDemuxer* demux, int canvasWidth, int canvasHeight,
                          PictureSize canvas) {
  WebPIterator frame;
  if (!WebPDemuxGetFrame(demux, 1, &frame)) {
    WebPDemuxReleaseIterator(&frame);
    return PictureFailure(PictureFault::kDamaged);
  }
  const auto scaled = [](int v, int to, int from) {
    return static_cast<int>(static_cast<std::int64_t>(v) * to / from);
  };
  const int x = scaled(frame.x_offset, canvas.width, canvasWidth);
  const int y = scaled(frame.y_offset, canvas.height, canvasHeight);
  const int w = std::clamp(scaled(frame.width, canvas.width, canvasWidth), 1, canvas.width - x);
  const int h = std::clamp(scaled(frame.height, canvas.height, canvasHeight), 1, canvas.height - y);
  const DecodedPicture drawn = DecodeBitstream(frame.fragment.bytes, frame.fragment.size, w, h);
  WebPDemuxReleaseIterator(&frame);
  if (drawn.empty()) return drawn;
  DecodedPicture picture;
  picture.width = canvas.width;
  picture.height = canvas.height;
  picture.rgba.resize(static_cast<std::size_t>(canvas.width) * canvas.height * 4);
  for (int row = 0; row < h; ++row) {
    std::copy_n(&drawn.rgba[static_cast<std::size_t>(row) * w * 4], static_cast<std::size_t>(w) * 4,
                &picture.rgba[(static_cast<std::size_t>(y + row) * canvas.width + x) * 4]);
  }
  return picture;
}

}  // namespace

StoredLook WebpLook(std::string_view bytes) {
  const WebPData whole{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  const Demuxer demux(WebPDemux(&whole));
  if (!demux) return {};
  return {Chunk(demux.get(), "ICCP"), ExifChunkOrientation(Chunk(demux.get(), "EXIF")), 1};
}

DecodedPicture DecodeWebp(std::string_view bytes, int fitWidth, int fitHeight) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data, bytes.size(), &features);
  if (status != VP8_STATUS_OK) return PictureFailure(FaultOf(status));
  // Refused on the header's word, before libwebp spends anything on the pixels.
  if (static_cast<std::uint64_t>(features.width) * features.height > kMaxPicturePixels) {
    return PictureFailure(PictureFault::kTooLarge);
  }
  const WebPData whole{data, bytes.size()};
  const Demuxer demux(WebPDemux(&whole));
  const std::string iccProfile = demux ? Chunk(demux.get(), "ICCP") : std::string();
  const int orientation = demux ? ExifChunkOrientation(Chunk(demux.get(), "EXIF")) : 1;
  const bool swap = OrientationSwapsSides(orientation);
  const PictureSize size = FittedSize(features.width, features.height, swap ? fitHeight : fitWidth,
                                      swap ? fitWidth : fitHeight);
  DecodedPicture picture;
  if (features.has_animation) {
    if (!demux) return PictureFailure(PictureFault::kDamaged);
    picture = FirstFrame(demux.get(), features.width, features.height, size);
  } else {
    picture = DecodeBitstream(data, bytes.size(), size.width, size.height);
  }
  if (picture.empty()) return picture;
  picture = Oriented(std::move(picture), orientation);
  ConvertToSrgb(iccProfile, picture);
  return picture;
}

}  // namespace gallery
