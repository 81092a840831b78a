// The gallery browser: one window showing the albums of the gallery site.

#include <QApplication>
#include <QIcon>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/batch/save_command.h"
#include "app/engine/album_engine.h"
#include "app/startup/display_check.h"
#include "app/startup/qt_language.h"
#include "app/startup/startup.h"
#include "app/window/gallery_window.h"
#include "app/window/window_place.h"
#include "platform/own_database.h"
#include "platform/user_dirs.h"
#include "web/curl_global.h"
#include "web/curl_loop.h"
#include "web/curl_share.h"
#include "web/disk_cache.h"

int main(int argc, char** argv) {
  // libcurl is set up here, before any thread starts, and stays until the process ends; so do
  // its process-wide share and the transfer loop.
  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  // Options, configuration and the display are settled before QApplication exists: it would abort
  // the process without a display, and help, the version and refusals need none.
  gallery::StartSettings start;
  if (const std::optional<int> status = gallery::PrepareStart(argc, argv, start)) return *status;
  // Both the window and --save keep to the configured pace.
  gallery::SetRequestsPerSecond(start.requestsPerSecond);
  if (start.saveAlbums) {
    // Everything written is whole by now; what is left of the process need not be torn down.
    const int status = gallery::RunSaveCommand(start, argc, argv);
    std::fflush(nullptr);
    std::quick_exit(status);
  }
  QApplication app(argc, argv);
  gallery::CloseDisplayProbe();  // Qt is connected now
  QApplication::setApplicationName("gallery-browser");
  QApplication::setDesktopFileName("gallery-browser");  // ties the window to its desktop entry
  QApplication::setWindowIcon(QIcon(":/gallery-browser.png"));
  // Qt's own dialogs speak the window's language, and keep what they remember where the program
  // keeps its state.
  gallery::InstallQtTranslations(gallery::WindowLocale());
  gallery::KeepQtStateIn(gallery::platform::StateFolder() + "gallery-browser");
  // Qt's shared pool would grow with the cores for what little Qt runs there; the program keeps to
  // about a dozen threads on any machine.
  QThreadPool::globalInstance()->setMaxThreadCount(2);

  gallery::GalleryWindow window;
  gallery::EngineSettings settings;
  settings.site = start.site;
  settings.prefetch = start.prefetch;
  settings.connectionsPerHost = start.connectionsPerHost;
  if (start.startLast) settings.startAlbum = gallery::LastAlbum();
  // Pictures are decoded once for the largest box the screen allows, so they stay sharp when the
  // window grows; the boxes scale them down while it is smaller.
  const QSize fit = window.PictureFitPixels();
  settings.fitWidth = fit.width();
  settings.fitHeight = fit.height();
  // Decoding and saving run on threads of their own, below the window's priority; transfers run
  // on the transfer loop.
  gallery::BackgroundWork work([&window](std::function<void()> fn) { window.Post(std::move(fn)); });
  // Without a usable cache folder the program goes on without a disk cache.
  if (start.cacheMegabytes > 0) {
    settings.cache = gallery::DiskCache::Open(gallery::platform::CacheFolder() + "gallery-browser/",
                                              std::int64_t{start.cacheMegabytes} << 20);
  }
  if (settings.cache) work.door().Decode([cache = settings.cache] { cache->Tidy(); });
  // Without one, large pictures still wait on disk rather than in memory, in files of no name.
  const std::string spool = gallery::platform::CacheFolder() + "gallery-browser/";
  if (!settings.cache && gallery::platform::MakePrivateFolder(spool)) settings.spoolFolder = spool;
  // Without a usable state folder, only this run's saves are marked.
  window.SetSavedPictures(
      gallery::SavedPictures::Open(gallery::platform::StateFolder() + "gallery-browser/saved.db"));
  gallery::AlbumEngine engine(window, settings, work);
  window.Attach(engine, work);
  // Closing ends the process at once: a save or a decode still under way is left to the end of
  // the process (a save's hidden part file is swept at a later start), and no destructor runs.
  window.SetCloseAction([&window, &engine] {
    gallery::KeepWindowPlace(window);
    if (const std::optional<gallery::Text> shown = engine.ShownAlbum(); shown && !shown->empty()) {
      gallery::KeepLastAlbum(*shown);
    }
    std::quick_exit(0);
  });
  engine.HandleWindowCreated();
  // As the user left it; the first time, at the size it opens at.
  gallery::RestoreWindowPlace(window);
  window.show();
  // Without a window manager nothing activates a new window; ask for it.
  window.activateWindow();
  app.exec();
  std::quick_exit(0);
}
