#include "app/batch/save_command.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "app/batch/album_batch.h"
#include "app/engine/background_work.h"
#include "platform/codepage.h"
#include "platform/own_database.h"
#include "platform/user_dirs.h"
#include "web/curl_loop.h"

namespace gallery {
namespace {

// A terminal's progress line is redrawn at most this often.
constexpr std::chrono::milliseconds kRedrawEvery{100};

class ConsoleListener : public BatchListener {
 public:
  ConsoleListener(const GallerySite& site, bool terminal) : site_(site), terminal_(terminal) {}

  void Progressed(const BatchProgress& progress) override {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - drawn_ < kRedrawEvery) return;
    drawn_ = now;
    Draw(progress);
  }

  void AlbumEnded(const AlbumDownloadReport& report, const BatchProgress& progress) override {
    ClearLine();
    std::fprintf(stdout, "%s\n", AlbumLine(report).c_str());
    std::fflush(stdout);
    // The address is shown as the terminal reads text, in UTF-8.
    const std::string page = platform::GbkToUtf8(AlbumPageUrl(site_, report.id).view());
    for (const std::string& line : FailureLines(report, page)) {
      std::fprintf(stderr, "gallery-browser: %s\n", line.c_str());
    }
    if (terminal_) Draw(progress);
  }

  void Finished(const BatchProgress& progress, bool allSaved) override {
    ClearLine();
    std::fprintf(stdout, "%s\n", SummaryLine(progress).c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    QCoreApplication::exit(allSaved ? kExitAllSaved : kExitSomeFailed);
  }

 private:
  void Draw(const BatchProgress& progress) {
    // Back to the line's start, the line, and the rest of the old line cleared.
    std::fprintf(stdout, "\r%s\x1b[K", ProgressLine(progress).c_str());
    std::fflush(stdout);
    drawn_ = std::chrono::steady_clock::now();
  }
  void ClearLine() {
    if (terminal_) std::fputs("\r\x1b[K", stdout);
  }

  const GallerySite& site_;
  const bool terminal_;
  std::chrono::steady_clock::time_point drawn_;
};

}  // namespace

int RunSaveCommand(const StartSettings& start, int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMaxHostConnections(start.connectionsPerHost);
  BackgroundWork work([](std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
  });
  ConsoleListener listener(start.site, isatty(STDOUT_FILENO) == 1);
  // Large pictures wait on disk between their arrival and their save, not in memory.
  const std::string spool = platform::CacheFolder() + "gallery-browser/";
  AlbumBatch batch({.site = start.site,
                    .base = start.saveTo,
                    .spoolFolder = platform::MakePrivateFolder(spool) ? spool : std::string()},
                   start.saveIds, work.door(), listener);
  // Started from the event loop, so that a batch that ends at once still ends the loop.
  QTimer::singleShot(0, &app, [&batch] { batch.Start(); });
  return QCoreApplication::exec();
}

}  // namespace gallery
