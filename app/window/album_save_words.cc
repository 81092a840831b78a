/*
 * Builds the Chinese lines shown while an album is being saved and once saving ends. Album ids,
 * reasons and addresses come through FromGbk. AlbumSaveEnding uses the first case that fits: the
 * album page failed, saving was stopped, the album is empty, some pictures failed, every picture
 * was already there, none was, or a mix.
 */
#include "app/window/album_save_words.h"

#include <QStringList>

#include "app/window/qt_text.h"

namespace gallery {

QString AlbumSaveProgress(const AlbumDownloadReport& report) {
  const QString album = FromGbk(report.id);
  if (!report.pageRead) return QString::fromUtf8("保存相册 %1: 正在读取相册页…").arg(album);
  return QString::fromUtf8("保存相册 %1: %2/%3")
      .arg(album, QString::number(report.Settled()), QString::number(report.total));
}

QString AlbumSaveEnding(const AlbumDownloadReport& report) {
  const QString album = FromGbk(report.id);
  if (!report.pageWhy.empty()) {
    return QString::fromUtf8("无法保存相册 %1: %2").arg(album, FromGbk(report.pageWhy));
  }
  // A stopped save counts pictures found already saved as saved: 5 new and 3 already there give
  // "已保存 8/17 张".
  if (report.stopped) {
    return QString::fromUtf8("已停止保存相册 %1: 已保存 %2/%3 张")
        .arg(album, QString::number(report.saved + report.alreadyThere),
             QString::number(report.total));
  }
  if (report.total == 0) return QString::fromUtf8("相册 %1 没有图片").arg(album);
  if (!report.failures.empty()) {
    return QString::fromUtf8("相册 %1: 已保存 %2 张, %3 张未能保存")
        .arg(album, QString::number(report.saved + report.alreadyThere),
             QString::number(report.failures.size()));
  }
  // Reached only with pictures and no failures, so saved 0 means every picture was already there.
  if (report.saved == 0) {
    return QString::fromUtf8("相册 %1 的 %2 张图片都已保存过")
        .arg(album, QString::number(report.alreadyThere));
  }
  if (report.alreadyThere == 0) {
    return QString::fromUtf8("已保存相册 %1: %2 张图片").arg(album, QString::number(report.saved));
  }
  return QString::fromUtf8("已保存相册 %1: %2 张图片 (%3 张已保存过)")
      .arg(album, QString::number(report.saved), QString::number(report.alreadyThere));
}

QString AlbumSaveFailures(const AlbumDownloadReport& report) {
  QStringList lines;
  for (const PictureFailure& failure : report.failures) {
    lines << QString::fromUtf8("图片 %1/17: %2  %3")
                 .arg(QString::number(failure.box.position()), FromGbk(failure.why),
                      FromGbk(failure.address));
  }
  // Empty when there are no failures, which the caller checks before adding it to the tool tip.
  return lines.join(QLatin1Char('\n'));
}

}  // namespace gallery
