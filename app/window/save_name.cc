#include "app/window/save_name.h"

#include <QFile>
#include <algorithm>

#include "app/engine/saving.h"

namespace gallery {

QString SuggestedSaveName(const QString& album, BoxNumber box, const Bytes& bytes, int maxBytes) {
  QString name = album.isEmpty() ? QStringLiteral("picture") : album;
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  if (name.startsWith(QLatin1Char('.'))) name.prepend(QLatin1Char('_'));
  const QString tail = QStringLiteral("-%1").arg(box.position(), 2, 10, QLatin1Char('0')) +
                       QString::fromLatin1(PictureExtension(bytes));
  const qsizetype tailBytes = QFile::encodeName(tail).size();
  qsizetype nameBytes = QFile::encodeName(name).size();
  while (!name.isEmpty() && nameBytes + tailBytes > maxBytes) {
    // A character outside the Basic Multilingual Plane is two UTF-16 units: both go.
    const qsizetype cut = name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1;
    nameBytes -= QFile::encodeName(name.right(cut)).size();
    name.chop(cut);
  }
  return name + tail;
}

}  // namespace gallery
