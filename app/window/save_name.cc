/*
 * Builds what the save-as dialog offers. SuggestedSaveName joins a sanitised album id to a
 * zero-padded box number and the extension the bytes call for, trimming the id to a byte limit.
 * The filter functions turn one table of formats into the dialog's filter strings.
 */
#include "app/window/save_name.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/engine/saving.h"

namespace gallery {
namespace {

struct PictureFilter {
  const char* name;
  const char* patterns;
};
constexpr PictureFilter kPictureFilters[] = {
    {"JPEG", "*.jpg *.jpeg"}, {"PNG", "*.png"},   {"GIF", "*.gif"},
    {"WebP", "*.webp"},       {"AVIF", "*.avif"}, {"BMP", "*.bmp"},
};

QString FilterText(const char* name, const QString& patterns) {
  return QString::fromUtf8(name) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace

QString SuggestedSaveName(const QString& album, BoxNumber box, std::string_view bytes,
                          int maxBytes) {
  QString name = album.isEmpty() ? QStringLiteral("picture") : album;
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  // A name starting with '.' would make a hidden file, or be "." or ".." itself.
  if (name.startsWith(QLatin1Char('.'))) name.prepend(QLatin1Char('_'));
  // Position 3 gives "-03" and position 12 gives "-12", followed by the extension, such as ".png".
  const QString tail = QStringLiteral("-%1").arg(box.position(), 2, 10, QLatin1Char('0')) +
                       QString::fromLatin1(PictureExtension(bytes));
  // encodeName gives the bytes in the file system's encoding, which is what maxBytes counts.
  const qsizetype tailBytes = QFile::encodeName(tail).size();
  qsizetype nameBytes = QFile::encodeName(name).size();
  // Example: 90 three-byte characters (270 bytes) with "-03.png" (7 bytes) and a maxBytes of 255
  // keep 82 characters, because 246 + 7 ≤ 255 but 249 + 7 > 255. If the tail alone is too long,
  // the name empties and only the tail is returned.
  while (!name.isEmpty() && nameBytes + tailBytes > maxBytes) {
    // A character outside the Basic Multilingual Plane is two UTF-16 units: both go.
    const qsizetype cut = name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1;
    nameBytes -= QFile::encodeName(name.right(cut)).size();
    name.chop(cut);
  }
  return name + tail;
}

QStringList SaveAsFilters() {
  QStringList every;
  for (const PictureFilter& filter : kPictureFilters) every << QString::fromLatin1(filter.patterns);
  // The first filter joins every pattern, as in "图片 (*.jpg *.jpeg *.png …)".
  QStringList filters{FilterText("图片", every.join(QLatin1Char(' ')))};
  for (const PictureFilter& filter : kPictureFilters) {
    filters << FilterText(filter.name, QString::fromLatin1(filter.patterns));
  }
  filters << FilterText("所有文件", QStringLiteral("*"));
  return filters;
}

QString SaveAsFilterFor(const QString& fileName) {
  // The suffix is lowercased, so "A.PNG" matches PNG. A name with no suffix gives "*.", which
  // matches no filter.
  const QString pattern = QStringLiteral("*.") + QFileInfo(fileName).suffix().toLower();
  for (const PictureFilter& filter : kPictureFilters) {
    if (QString::fromLatin1(filter.patterns).split(QLatin1Char(' ')).contains(pattern)) {
      return FilterText(filter.name, QString::fromLatin1(filter.patterns));
    }
  }
  return SaveAsFilters().constFirst();
}

}  // namespace gallery
