#pragma once

#include <QString>

#include "app/pictures/picture_decoder.h"

namespace gallery {

// Why a picture's bytes show nothing, in the window's words, for its tool tip, what a screen
// reader says and the closer look. A picture that could not be decoded for no reason it gave (no
// picture at all, memory ran out) is "无法显示". PictureFaultWords(kTooLarge picture) is
// "图片太大, 无法显示".
[[nodiscard]] QString PictureFaultWords(const DecodedPicture* picture);

// What a box says of an animation too large to play, shown as its first frame.
inline constexpr char kTooLargeToAnimateWords[] = "动画太大, 只显示第一帧";

}  // namespace gallery
