// "保存整个相册": the album on screen saved into a folder of its own on the desktop, its progress
// on the status line, its end in the label with a link to the folder.

#include <QFile>

#include "app/engine/album_commands.h"
#include "app/window/album_save_words.h"
#include "app/window/folder_url.h"
#include "app/window/gallery_window.h"

namespace gallery {

void GalleryWindow::SaveWholeAlbum() {
  if (albumSave_) {
    ShowLabelMessage(QString::fromUtf8("正在保存相册, Esc 停止"), QString());
    return;
  }
  albumSave_ = commands_->SaveShownAlbum(
      {}, [this](const AlbumDownloadReport& report) { AlbumSaveReported(report); });
  if (!albumSave_) {
    ShowLabelMessage(QString::fromUtf8("没有可保存的相册"), QString());
  }
}

bool GalleryWindow::StopAlbumSave() {
  if (!albumSave_) return false;
  albumSave_->Stop();
  return true;
}

void GalleryWindow::AlbumSaveReported(const AlbumDownloadReport& report) {
  if (!report.finished) {
    albumSaveLine_ = AlbumSaveProgress(report);
    ShowStatus();
    return;
  }
  albumSave_.reset();
  albumSaveLine_.clear();
  ShowStatus();
  const bool anyThere = report.saved + report.alreadyThere > 0 && !report.folder.empty();
  const QString folder = QFile::decodeName(QByteArray::fromStdString(report.folder));
  QString detail = folder;
  if (const QString failures = AlbumSaveFailures(report); !failures.isEmpty()) {
    detail += QLatin1Char('\n') + failures;
  }
  ShowLabelMessage(AlbumSaveEnding(report), detail, anyThere ? FolderUrl(report.folder) : QUrl());
}

}  // namespace gallery
