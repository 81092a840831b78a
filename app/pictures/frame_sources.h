#pragma once

// The readers OpenFrames chooses between, one a format. Each reads bytes in place: owner keeps
// them alive for the reader's life (null when the caller's bytes outlive the reader anyway).
// Each returns null for bytes that are no animation it would play.

#include <memory>
#include <string_view>

#include "app/pictures/frame_reader.h"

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

}  // namespace gallery
