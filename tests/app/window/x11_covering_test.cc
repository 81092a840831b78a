// The animation clock on a real X server (Xvfb, started by the test on a display of its own):
// X11 says when a window is fully covered, which Qt's offscreen platform cannot show.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "app/window/animation_clock.h"
#include "app/window/clock_while_seen.h"
#include "tests/app/window/window_test_support.h"

namespace gallery {
namespace {

using testing::WaitUntil;

// Xvfb on the display number it picks (-displayfd); empty when it did not start.
std::string StartXvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid = fork();
  if (pid == 0) {
    dup2(fds[1], 3);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&readable, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? std::string() : ":" + number;
}

class X11CoveringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string display = StartXvfb(xvfb_);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No session bus: without an address libdbus would start one of its own that outlives the
    // test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    static int argc = 1;
    static char name[] = "window_x11_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  static inline pid_t xvfb_ = 0;
  static inline QApplication* app_ = nullptr;
};

// No window manager here: windows stand where they are put, the last shown on top.
TEST_F(X11CoveringTest, TheClockStopsWhileTheWindowIsCoveredOrMinimised) {
  QWidget seen;
  seen.setGeometry(0, 0, 300, 200);
  AnimationClock clock;
  RunClockWhileSeen(seen, clock);
  seen.show();
  ASSERT_TRUE(WaitUntil([&] { return clock.running(); }));

  QWidget cover;
  cover.setGeometry(0, 0, 400, 300);
  cover.show();
  EXPECT_TRUE(WaitUntil([&] { return !clock.running(); }));
  cover.move(200, 0);  // half of it is seen again
  EXPECT_TRUE(WaitUntil([&] { return clock.running(); }));
  cover.move(0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !clock.running(); }));
  cover.hide();
  EXPECT_TRUE(WaitUntil([&] { return clock.running(); }));

  seen.showMinimized();
  EXPECT_TRUE(WaitUntil([&] { return !clock.running(); }));
  seen.showNormal();
  EXPECT_TRUE(WaitUntil([&] { return clock.running(); }));
  seen.hide();
  EXPECT_TRUE(WaitUntil([&] { return !clock.running(); }));
}

}  // namespace
}  // namespace gallery
