#pragma once

// The readers OpenFrames chooses between, one a format. Each reads bytes in place: owner keeps
// them alive for the reader's life (null when the caller's bytes outlive the reader anyway).
// Each returns null for bytes that are no animation it would play.

#include <memory>
#include <optional>
#include <string_view>

#include "app/pictures/frame_reader.h"
#include "app/pictures/picture_fit.h"

namespace gallery {

[[nodiscard]] std::unique_ptr<FrameReader> OpenGifFrames(std::string_view bytes,
                                                         std::shared_ptr<const void> owner,
                                                         int fitWidth, int fitHeight);
[[nodiscard]] std::unique_ptr<FrameReader> OpenApngFrames(std::string_view bytes,
                                                          std::shared_ptr<const void> owner,
                                                          int fitWidth, int fitHeight);
[[nodiscard]] std::unique_ptr<FrameReader> OpenWebpFrames(std::string_view bytes,
                                                          std::shared_ptr<const void> owner,
                                                          int fitWidth, int fitHeight);
[[nodiscard]] std::unique_ptr<FrameReader> OpenAvifFrames(std::string_view bytes,
                                                          std::shared_ptr<const void> owner,
                                                          int fitWidth, int fitHeight);

// The canvas of bytes that claim an animation of two frames or more, read from their headers
// alone; nullopt for a still picture or bytes that cannot be read.
[[nodiscard]] std::optional<PictureSize> GifAnimationCanvas(std::string_view bytes);
[[nodiscard]] std::optional<PictureSize> ApngAnimationCanvas(std::string_view bytes);
[[nodiscard]] std::optional<PictureSize> WebpAnimationCanvas(std::string_view bytes);
[[nodiscard]] std::optional<PictureSize> AvifAnimationCanvas(std::string_view bytes);

}  // namespace gallery
