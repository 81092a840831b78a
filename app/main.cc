// The gallery browser: one window showing the albums of the gallery site.

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <optional>

#include "app/display_check.h"
#include "app/gallery_state.h"
#include "app/gallery_window.h"
#include "app/startup.h"
#include "platform/qt_event_pump.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

int main(int argc, char** argv) {
  // libcurl is set up here, before any thread starts, and stays until the process ends; so do
  // its process-wide share and connection pool.
  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  // Options, configuration and the display are settled before QApplication exists: it would abort
  // the process without a display, and help, the version and refusals need none.
  gallery::StartSettings settings;
  if (const std::optional<int> status = gallery::PrepareStart(argc, argv, settings)) return *status;
  // Workers are never waited for: the process ends as soon as the window closes, without
  // running static destructors that a still-running worker might need.
  std::at_quick_exit(gallery::ReleaseGlobals);
  // Qt's own event dispatcher instead of GLib's: a download on the window thread pumps events
  // from inside an event handler, and GLib does not dispatch the window system's source again
  // while it is inside it, so a close request would wait for the download to end.
  qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  gallery::CloseDisplayProbe();  // Qt is connected now
  QApplication::setApplicationName("gallery-browser");
  QApplication::setDesktopFileName("gallery-browser");  // ties the window to its desktop entry
  QApplication::setWindowIcon(QIcon(":/gallery-browser.png"));
  gallery::platform::InstallQtEventPump();

  gallery::GalleryWindow window;
  window.SetCloseAction([] { std::quick_exit(0); });
  window.HandleWindowCreated();
  window.show();
  // Without a window manager nothing activates a new window; ask for it.
  window.activateWindow();
  app.exec();
  std::quick_exit(0);
}
