#pragma once

// What the window tests share: Qt's offscreen application, waiting on conditions, and box
// contents made up by a test.

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <string>

#include "app/controls.h"

namespace gallery::testing {

// The one QApplication of a test binary, on Qt's offscreen platform; made at the first call.
inline void EnsureOffscreenApplication(const char* name) {
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: destroying it among the process's static objects at exit can crash Qt.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Handles events until done() holds; false if it still does not after ten seconds.
template <typename Fn>
bool WaitUntil(Fn done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A box showing these bytes, from that address, without a decoded picture.
inline BoxContent PictureContent(const std::string& bytes, const std::string& url = {}) {
  return {BoxState::kPicture, std::make_shared<const Bytes>(bytes), nullptr, {}, Text(url)};
}

}  // namespace gallery::testing
