// The window's place kept from one start to the next, on Qt's offscreen platform (one 1920 ×
// 1080 screen).

#include "app/window/window_place.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <string>

#include "tests/app/window/offscreen_app.h"
#include "tests/app/window/window_test_support.h"

namespace gallery {
namespace {

class WindowPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureOffscreenApplication();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(state_.path()));
  }

  // A window closed with this geometry and maximised state; a new one given its place.
  static QWidget* Reopened(const QRect& geometry, bool maximised) {
    {
      QWidget closed;
      closed.setGeometry(geometry);
      if (maximised) {
        closed.showMaximized();
      } else {
        closed.show();
      }
      EXPECT_TRUE(testing::WaitUntil([&] { return closed.isVisible(); }));
      KeepWindowPlace(closed);
    }
    auto* reopened = new QWidget;
    reopened->resize(938, 646);
    EXPECT_TRUE(RestoreWindowPlace(*reopened));
    reopened->show();
    return reopened;
  }

  testing::ScopedTempDir state_;
};

TEST_F(WindowPlaceTest, SizePositionAndMaximisedStateComeBack) {
  const std::unique_ptr<QWidget> window(Reopened(QRect(100, 80, 1100, 760), false));
  EXPECT_EQ(window->geometry(), QRect(100, 80, 1100, 760));
  EXPECT_FALSE(window->isMaximized());

  const std::unique_ptr<QWidget> maximised(Reopened(QRect(100, 80, 1100, 760), true));
  EXPECT_TRUE(maximised->isMaximized());
}

// Left on a screen that is gone: brought back onto the one there is.
TEST_F(WindowPlaceTest, AWindowLeftOffTheScreensComesBackOnOne) {
  const std::unique_ptr<QWidget> window(Reopened(QRect(3000, 1500, 800, 600), false));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->geometry()))
      << window->geometry().x() << "," << window->geometry().y();
  EXPECT_EQ(window->size(), QSize(800, 600));
}

// Nothing kept, or a record Qt cannot read: the window stays as it opens.
TEST_F(WindowPlaceTest, NothingOrDamagedRecordLeavesTheWindowAsItOpens) {
  QWidget window;
  window.resize(938, 646);
  EXPECT_FALSE(RestoreWindowPlace(window));
  QSettings(QSettings::UserScope, QStringLiteral("window"))
      .setValue("geometry", QByteArray::fromHex("01D9D0CB") + "garbage");  // Qt's mark, then none
  EXPECT_FALSE(RestoreWindowPlace(window));
  EXPECT_EQ(window.size(), QSize(938, 646));
}

}  // namespace
}  // namespace gallery
