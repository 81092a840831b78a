#pragma once

// What DecodePicture asks of the animation readers (app/pictures/frame_reader.h): the first frame
// of an animation, and GIFs of a single frame.

#include <optional>
#include <string_view>

#include "app/pictures/picture_decoder.h"
#include "app/pictures/picture_format.h"

namespace gallery {

// The first frame of bytes of that format, whole and fitted, with `animated` set; nullopt when
// the bytes hold no animation OpenFrames would play (a still picture, a single frame, a canvas
// over kMaxAnimationPixels): DecodePicture then decodes them as a still picture.
[[nodiscard]] std::optional<DecodedPicture> FirstAnimationFrame(PictureFormat format,
                                                                std::string_view bytes,
                                                                int fitWidth, int fitHeight);

// Whether bytes of that format claim an animation whose canvas is over kMaxAnimationPixels, which
// DecodePicture shows still. Read from headers alone.
[[nodiscard]] bool TooLargeToAnimate(PictureFormat format, std::string_view bytes);

// A GIF shown still: its first frame, fitted.
[[nodiscard]] DecodedPicture DecodeGif(std::string_view bytes, int fitWidth, int fitHeight);

}  // namespace gallery
