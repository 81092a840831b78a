#pragma once

// What the window tests share: Qt's offscreen application (tests/tests/app/window/offscreen_app.h),
// waiting on conditions, and box contents made up by a test.

#include <QApplication>
#include <QCoreApplication>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>

#include "app/engine/controls.h"
#include "platform/held_data.h"
#include "tests/app/window/offscreen_app.h"

namespace gallery::testing {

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
  return {BoxState::kPicture, HeldData::InMemory(bytes), nullptr, {}, Text(url)};
}

// The bytes of the path a file URL holds, percent-decoded byte for byte.
inline std::string PathBytes(const QUrl& url) {
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace gallery::testing
