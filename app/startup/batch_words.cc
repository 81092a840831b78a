/*
 * Turns BatchProgress and AlbumDownloadReport values into the translated lines that --save prints.
 * Each line is a StartWords::Tr template filled in with QString::arg. Album ids, addresses and
 * folders pass through EscapeForMessage before they reach a line, and ids, addresses and reasons
 * held as GBK Text are converted to UTF-8 first. The functions keep no state of their own.
 * ProgressLine and SummaryLine read the same BatchProgress.
 */
#include "app/startup/batch_words.h"

#include <QString>

#include "app/engine/album_files.h"
#include "app/startup/message_quote.h"
#include "app/startup/start_words.h"
#include "platform/codepage.h"

namespace gallery {
namespace {

// Each call names its words in gallery::StartWords::Tr, where the catalog's tools find them.
QString Words(const std::string& translated) { return QString::fromStdString(translated); }

// Decimal megabytes (10^6 bytes) with one decimal: 12345678 bytes gives "12.3 MB".
QString Megabytes(std::uint64_t bytes) {
  return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

// Minutes are not padded and seconds are padded to two digits: 65 gives "1:05", and 3600 gives
// "60:00".
QString Clock(std::int64_t seconds) {
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Ids, addresses and reasons arrive as GBK Text, while every printed line is UTF-8.
std::string Utf8(const Text& gbk) { return platform::GbkToUtf8(gbk.view()); }

// Text from the site or the file system, made safe for a terminal.
std::string Shown(const std::string& text) { return EscapeForMessage(text); }

}  // namespace

std::string ProgressLine(const BatchProgress& progress) {
  int pictures = progress.picturesKnown;
  // Estimates the pictures of unread albums from the average of the albums read, using integer
  // division. With 3 of 20 albums read holding 51 pictures, this adds 17*51/3 = 289, for 340 in
  // all. It is skipped when no album is read, which would divide by zero, and when all are read,
  // because the count is then exact.
  if (progress.albumsRead > 0 && progress.albumsRead < progress.albums) {
    pictures +=
        (progress.albums - progress.albumsRead) * progress.picturesKnown / progress.albumsRead;
  }
  const double seconds = static_cast<double>(progress.elapsed.count()) / 1000.0;
  QString line = Words(gallery::StartWords::Tr("albums %1/%2  pictures %3/%4  %5"))
                     .arg(QString::number(progress.albumsEnded), QString::number(progress.albums),
                          QString::number(progress.picturesSettled), QString::number(pictures),
                          Megabytes(progress.bytes));
  // The speed is left out until some time has passed, which also avoids dividing by zero.
  if (seconds > 0) {
    line += QStringLiteral("  ") +
            Megabytes(static_cast<std::uint64_t>(static_cast<double>(progress.bytes) / seconds)) +
            QStringLiteral("/s");
  }
  // Extrapolates the settled rate over what remains and rounds to the nearest second. For example,
  // 45 settled in 9 s is 5 a second, so 295 more gives 59 s, shown as "0:59". The last test keeps
  // the time from going negative when the estimate falls below the count already settled.
  if (progress.picturesSettled > 0 && seconds > 0 && pictures >= progress.picturesSettled) {
    const double rate = progress.picturesSettled / seconds;
    const auto left = static_cast<std::int64_t>((pictures - progress.picturesSettled) / rate + 0.5);
    line += QStringLiteral("  ") + Words(gallery::StartWords::Tr("%1 left")).arg(Clock(left));
  }
  return line.toStdString();
}

std::string AlbumLine(const AlbumDownloadReport& report) {
  // When the album's page failed, this line replaces the counts line.
  if (!report.pageWhy.empty()) {
    return Words(gallery::StartWords::Tr("album %1: not saved: %2"))
        .arg(QString::fromStdString(Shown(Utf8(report.id))),
             QString::fromStdString(Utf8(report.pageWhy)))
        .toStdString();
  }
  return Words(gallery::StartWords::Tr("album %1: %2 saved, %3 there already, %4 failed  %5"))
      .arg(QString::fromStdString(Shown(Utf8(report.id))), QString::number(report.saved),
           QString::number(report.alreadyThere), QString::number(report.failures.size()),
           QString::fromStdString(Shown(report.folder)))
      .toStdString();
}

std::vector<std::string> FailureLines(const AlbumDownloadReport& report,
                                      const std::string& pageAddress) {
  const QString album = QString::fromStdString(Shown(Utf8(report.id)));
  std::vector<std::string> lines;
  if (!report.pageWhy.empty()) {
    lines.push_back(Words(gallery::StartWords::Tr("album %1: %2 (%3)"))
                        .arg(album, QString::fromStdString(Utf8(report.pageWhy)),
                             QString::fromStdString(Shown(pageAddress)))
                        .toStdString());
  }
  // Each failed picture is named by the stem AlbumPictureStem gives for the album id and the
  // failure's box.
  for (const PictureFailure& failure : report.failures) {
    lines.push_back(
        Words(gallery::StartWords::Tr("album %1: %2 (%3): %4"))
            .arg(album, QString::fromStdString(Shown(AlbumPictureStem(report.id, failure.box))),
                 QString::fromStdString(Shown(Utf8(failure.address))),
                 QString::fromStdString(Utf8(failure.why)))
            .toStdString());
  }
  return lines;
}

// The album count is all albums listed, not just those ended; elapsed time is shown in seconds
// with one decimal.
std::string SummaryLine(const BatchProgress& progress) {
  return Words(gallery::StartWords::Tr(
                   "%1 albums: %2 pictures saved, %3 there already, %4 failed, %5 in %6 s"))
      .arg(QString::number(progress.albums), QString::number(progress.saved),
           QString::number(progress.alreadyThere), QString::number(progress.failed),
           Megabytes(progress.bytes),
           QString::number(static_cast<double>(progress.elapsed.count()) / 1000.0, 'f', 1))
      .toStdString();
}

}  // namespace gallery
