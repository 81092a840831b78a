/*
 * Turns a decoded picture's fault into the words a box shows when it cannot display the picture.
 */
#include "app/window/picture_fault_words.h"

namespace gallery {

QString PictureFaultWords(const DecodedPicture* picture) {
  // A null picture counts as having no fault, so it gets the general words at the end.
  switch (picture ? picture->fault : PictureFault::kNone) {
    case PictureFault::kNoPicture:
      return QString::fromUtf8("不是图片");
    case PictureFault::kFormat:
      return QString::fromUtf8("不支持的图片格式");
    case PictureFault::kTooLarge:
      return QString::fromUtf8("图片太大, 无法显示");
    case PictureFault::kDamaged:
      return QString::fromUtf8("图片数据不完整或已损坏");
    case PictureFault::kNone:
      break;
  }
  return QString::fromUtf8("无法显示");
}

}  // namespace gallery
