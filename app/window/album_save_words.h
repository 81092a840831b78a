#pragma once

#include <QString>

#include "app/engine/album_download.h"

namespace gallery {

// What the window says of an album being saved whole: the status line while it runs,
// "保存相册 1004: 9/17".
[[nodiscard]] QString AlbumSaveProgress(const AlbumDownloadReport& report);
// The label's message when it has ended: how many pictures were saved, how many were there
// already, how many could not be saved, or why the album could not be saved at all.
// "已保存相册 1004: 17 张图片".
[[nodiscard]] QString AlbumSaveEnding(const AlbumDownloadReport& report);
// The pictures that could not be saved, a line each with its box and reason, for a tool tip.
// "图片 3/17: 服务器拒绝 404".
[[nodiscard]] QString AlbumSaveFailures(const AlbumDownloadReport& report);

}  // namespace gallery
