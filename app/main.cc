// The gallery browser: one window showing the albums of the gallery site.

#include <QApplication>
#include <cstdlib>

#include "app/gallery_state.h"
#include "app/gallery_window.h"
#include "platform/qt_event_pump.h"

int main(int argc, char** argv) {
  // Workers are never waited for: the process ends as soon as the window closes, without
  // running static destructors that a still-running worker might need.
  std::at_quick_exit(gallery::ReleaseGlobals);
  QApplication app(argc, argv);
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
