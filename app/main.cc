// The gallery browser: one window showing the albums of the gallery site.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdlib>

#include "app/gallery_state.h"
#include "app/gallery_window.h"
#include "app/site.h"
#include "platform/qt_event_pump.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace {

// --site-root and --picture-root point the program at another site than the one it was built
// for (the end-to-end tests use a loopback site on ports of its own).
void ReadSiteOptions(const QApplication& app) {
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption siteRoot("site-root", "Scheme and host of the gallery site.", "URL");
  const QCommandLineOption pictureRoot(
      "picture-root", "Scheme, host and trailing slash of the picture server.", "URL");
  parser.addOptions({siteRoot, pictureRoot});
  parser.process(app);
  gallery::GallerySite site = gallery::Site();
  if (parser.isSet(siteRoot)) site.siteRoot = gallery::Text(parser.value(siteRoot).toStdString());
  if (parser.isSet(pictureRoot)) {
    site.pictureRoot = gallery::Text(parser.value(pictureRoot).toStdString());
  }
  gallery::SetSite(std::move(site));
}

}  // namespace

int main(int argc, char** argv) {
  // libcurl is set up here, before any thread starts, and stays until the process ends; so do
  // its process-wide share and connection pool.
  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  // Workers are never waited for: the process ends as soon as the window closes, without
  // running static destructors that a still-running worker might need.
  std::at_quick_exit(gallery::ReleaseGlobals);
  // Qt's own event dispatcher instead of GLib's: a download on the window thread pumps events
  // from inside an event handler, and GLib does not dispatch the window system's source again
  // while it is inside it, so a close request would wait for the download to end.
  qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  QApplication::setApplicationName("gallery-browser");
  QApplication::setDesktopFileName("gallery-browser");  // ties the window to its desktop entry
  QApplication::setWindowIcon(QIcon(":/gallery-browser.png"));
  ReadSiteOptions(app);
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
