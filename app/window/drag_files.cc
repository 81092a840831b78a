/*
 * Writes a dragged picture's bytes to a file a drop target can read, and builds what the drag
 * carries and shows. FileFor reuses an earlier file for the same bytes object and name while that
 * file exists. Otherwise it makes the private folder on first use and writes into a fresh numbered
 * subfolder. PictureDragData pairs that file's URL with the on-screen image. Remove drops the
 * folder and the records together.
 */
#include "app/window/drag_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace gallery {
namespace {

constexpr int kPreviewSide = 128;

QString PrivateFolderParent() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // An empty runtime location falls back to the temporary folder.
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

DragFiles::DragFiles() = default;
DragFiles::~DragFiles() = default;

QString DragFiles::FileFor(const std::shared_ptr<const HeldData>& bytes, const QString& name) {
  if (!bytes || bytes->empty() || name.isEmpty()) return QString();
  for (const Written& written : written_) {
    // Matches the very same bytes object, not equal contents; once those bytes are freed, lock()
    // gives null and the entry no longer matches.
    if (written.bytes.lock() == bytes && written.name == name && QFileInfo::exists(written.path)) {
      return written.path;
    }
  }
  if (!folder_) {
    // QTemporaryDir makes its folder for its owner alone (0700) and removes it when it goes.
    folder_ = std::make_unique<QTemporaryDir>(
        QDir(PrivateFolderParent()).filePath(QStringLiteral("gallery-browser-drag-XXXXXX")));
  }
  if (!folder_->isValid()) {
    // Reset so a later call tries to make the folder again.
    folder_.reset();
    return QString();
  }
  // A folder for each picture: two pictures of one name never take each other's file.
  const QString subfolder = QString::number(written_.size() + 1);
  QDir folder(folder_->path());
  if (!folder.mkdir(subfolder) || !folder.cd(subfolder)) return QString();
  const QString path = folder.filePath(name);
  // Written under a temporary name and renamed once whole: a target never sees part of it.
  QSaveFile file(path);
  const auto size = static_cast<qint64>(bytes->size());
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(bytes->view().data(), size) == size && file.commit();
  // Called after the write, whether or not it succeeded.
  bytes->Release();
  if (!written) return QString();
  written_.push_back({bytes, name, path});
  return path;
}

void DragFiles::Remove() {
  folder_.reset();
  written_.clear();
}

std::unique_ptr<QMimeData> PictureDragData(DragFiles& files,
                                           const std::shared_ptr<const HeldData>& bytes,
                                           const QString& name, const QImage& shown) {
  const QString path = files.FileFor(bytes, name);
  // Null only when there is neither a file nor an image to carry.
  if (path.isEmpty() && shown.isNull()) return nullptr;
  auto data = std::make_unique<QMimeData>();
  if (!path.isEmpty()) data->setUrls({QUrl::fromLocalFile(path)});
  if (!shown.isNull()) data->setImageData(shown);
  return data;
}

QPixmap DragPreview(const QImage& shown, double pixelRatio) {
  if (shown.isNull()) return QPixmap();
  // With pixelRatio 2 the side is 256 device pixels: a 1000×500 image becomes 256×128, shown as
  // 128×64 logical pixels. A smaller image keeps its size.
  const QSize side = (QSizeF(kPreviewSide, kPreviewSide) * pixelRatio).toSize();
  QImage preview = shown.width() > side.width() || shown.height() > side.height()
                       ? shown.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : shown;
  preview.setDevicePixelRatio(pixelRatio);
  return QPixmap::fromImage(preview);
}

}  // namespace gallery
