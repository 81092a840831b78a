#pragma once

// The QApplication the window tests run in: Qt's offscreen platform with one full-HD screen (its
// own is 800 × 600, too small for the window's design size). Made once per process, by whichever
// test suite asks first.

#include <QApplication>
#include <string>

#include "tests/scoped_temp_dir.h"

namespace gallery::testing {

inline void EnsureOffscreenApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static ScopedTempDir screens;
  const std::string config = screens.path() + "/screens.json";
  WriteFile(config, R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920,)"
                    R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + config));
  // Never destroyed: destroying it among the process's static objects at exit can crash Qt.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace gallery::testing
