#include "app/window/window_place.h"

#include <QByteArray>
#include <QSettings>
#include <QWidget>

namespace gallery {
namespace {

constexpr char kGeometry[] = "geometry";
constexpr char kLastAlbum[] = "last-album";

// window.conf, beside what Qt's dialogs keep.
constexpr char kFile[] = "window";

}  // namespace

bool RestoreWindowPlace(QWidget& window) {
  const QByteArray geometry =
      QSettings(QSettings::UserScope, QString::fromLatin1(kFile)).value(kGeometry).toByteArray();
  // Qt's own record of a widget's geometry: restoreGeometry refuses one it cannot read, and moves
  // the window onto the available screens.
  return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void KeepWindowPlace(const QWidget& window) {
  QSettings settings(QSettings::UserScope, QString::fromLatin1(kFile));
  settings.setValue(kGeometry, window.saveGeometry());
  settings.sync();  // written whole (QSaveFile) before the process ends without destructors
}

std::optional<Text> LastAlbum() {
  // The id's own bytes (GBK), as the site wrote them.
  const QByteArray id =
      QSettings(QSettings::UserScope, QString::fromLatin1(kFile)).value(kLastAlbum).toByteArray();
  if (id.isEmpty() || id.contains('\0')) return std::nullopt;
  return Text(std::string(id.constData(), static_cast<std::size_t>(id.size())));
}

void KeepLastAlbum(const Text& id) {
  QSettings settings(QSettings::UserScope, QString::fromLatin1(kFile));
  settings.setValue(kLastAlbum, QByteArray(id.c_str(), id.size()));
  settings.sync();
}

}  // namespace gallery
