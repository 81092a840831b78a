#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

#include "platform/held_data.h"
#include "text/text.h"

class QMimeData;
class QTemporaryDir;

namespace gallery {

// The program's private folder for pictures dragged out of the window. A drop target (a file
// manager, a browser's upload field) is handed a file, and may read it long after the drop, so
// each picture dragged stays a file of its own until the program ends. The folder is made when
// first needed, only its owner may enter it (0700), and it lies under the runtime folder
// (XDG_RUNTIME_DIR, kept in memory and emptied at log-out), else the temporary folder. It goes
// with this object, or with Remove.
class DragFiles {
 public:
  DragFiles();
  ~DragFiles();
  DragFiles(const DragFiles&) = delete;
  DragFiles& operator=(const DragFiles&) = delete;

  // The path of a file named `name` that holds bytes exactly, written whole or not at all; the
  // same file for the same bytes and name again. Empty when it cannot be written.
  // FileFor(pngBytes, "1004-03.png") is e.g.
  // "/run/user/1000/gallery-browser-drag-Ab12Cd/1/1004-03.png".
  QString FileFor(const std::shared_ptr<const HeldData>& bytes, const QString& name);
  // Removes the folder and every file in it.
  void Remove();

 private:
  struct Written {
    std::weak_ptr<const HeldData> bytes;
    QString name;
    QString path;
  };
  std::unique_ptr<QTemporaryDir> folder_;
  std::vector<Written> written_;
};

// What a picture dragged out of the window carries: a file:// URL of the file holding its bytes
// under `name` (see DragFiles), and the image on screen for targets that take pixels. Null when
// it can carry neither.
[[nodiscard]] std::unique_ptr<QMimeData> PictureDragData(
    DragFiles& files, const std::shared_ptr<const HeldData>& bytes, const QString& name,
    const QImage& shown);

// The small picture a drag shows under the pointer: `shown` at most 128 logical pixels a side,
// for a screen of pixelRatio.
[[nodiscard]] QPixmap DragPreview(const QImage& shown, double pixelRatio);

}  // namespace gallery
