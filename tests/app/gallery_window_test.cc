// The window's widgets on Qt's offscreen platform: geometry, names, the start-up state, a press
// on a picture box saving its bytes, and the arrow keys.

#include "app/gallery_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/gallery_state.h"
#include "app/picture_box.h"
#include "tests/app/test_site.h"
#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

QRect Geometry(GalleryWindow& window, const char* name) {
  QWidget* child = window.findChild<QWidget*>(QString::fromUtf8(name));
  return child ? child->geometry() : QRect();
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

class GalleryWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "gallery_window_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: destroying it among the process's static objects at exit can crash Qt.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
  }
  void SetUp() override { ResetGlobalsForTesting(); }

  // Shows the window with three albums in the drop-down and makes it the active window, as
  // keyboard shortcuts need. The album-index worker that activation starts finds an empty list
  // page and adds nothing.
  void ShowWithAlbums(GalleryWindow& window) {
    StoreListPage(Text());
    for (const char* id : {"a", "b", "c"}) window.AddComboItem(id);
    window.SetButtonDisabled(Button::kPrevious, true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  testing::TestSite site_;  // serves nothing: the start-up worker finds no album
};

TEST_F(GalleryWindowTest, GeometryAndNames) {
  GalleryWindow window;
  EXPECT_EQ(window.geometry(), QRect(50, 50, 938, 646));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());  // fixed size
  struct Case {
    const char* name;
    QRect want;
  } cases[] = {
      {"图片框2", {8, 8, 176, 144}},      {"图片框5", {560, 8, 184, 144}},
      {"图片框6", {752, 8, 176, 144}},    {"图片框11", {752, 160, 176, 144}},
      {"图片框15", {560, 312, 184, 144}}, {"图片框18", {192, 464, 176, 144}},
      {"组合框1", {624, 472, 96, 20}},    {"按钮1", {624, 512, 96, 40}},
      {"按钮2", {776, 512, 96, 40}},      {"标签1", {408, 512, 96, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Geometry(window, c.name), c.want);
  }
  EXPECT_EQ(window.findChildren<PictureBox*>().size(), 17);
  EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->text(), QString::fromUtf8("上一页"));
  EXPECT_EQ(window.findChild<QPushButton*>("按钮2")->text(), QString::fromUtf8("下一页"));
  EXPECT_EQ(window.findChild<QLabel*>("标签1")->text(), QString::fromUtf8("单击图片下载"));
  auto* combo = window.findChild<QComboBox*>("组合框1");
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(GalleryWindowTest, StartsWithPreviousGreyedOut) {
  GalleryWindow window;
  window.HandleWindowCreated();
  EXPECT_FALSE(window.findChild<QPushButton*>("按钮1")->isEnabled());
  EXPECT_TRUE(window.findChild<QPushButton*>("按钮2")->isEnabled());
  // The start-up worker it started asks for the first list page and then the album of the empty
  // id (the site has none); let it finish before the window and the site go away.
  for (int i = 0; i < 400 && site_.Count("/gexing/.html") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(site_.Count("/gexingqqziyuan/touxiang/"), 1);
}

TEST_F(GalleryWindowTest, ComboOperationsClampAndKeepTheSelection) {
  GalleryWindow window;
  window.AddComboItem("a");
  EXPECT_EQ(window.GetCurrentItem(), -1);  // adding selects nothing
  window.AddComboItem("b");
  window.SetCurrentItem(5);
  EXPECT_EQ(window.GetCurrentItem(), 1);
  EXPECT_EQ(window.GetComboText(), Text("b"));
  window.SetCurrentItem(-7);
  EXPECT_EQ(window.GetCurrentItem(), -1);
  EXPECT_EQ(window.GetComboText(), Text());
}

TEST_F(GalleryWindowTest, PressOnABoxSavesItsBytes) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  std::filesystem::create_directories(home.path() + "/Desktop");
  GalleryWindow window;
  const Bytes bytes(std::string("not a picture\0but kept", 22));
  window.SetPicture(9, bytes);
  EXPECT_EQ(window.GetPicture(9), bytes);
  QTest::mouseClick(window.findChild<PictureBox*>("图片框9"), Qt::LeftButton);
  std::vector<std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(home.path() + "/Desktop")) {
    saved.push_back(testing::ReadFile(e.path().string()));
  }
  EXPECT_EQ(saved, std::vector<std::string>{bytes.str()});
}

// Calls from a worker thread arrive on the window thread.
TEST_F(GalleryWindowTest, WorkerCallsAreCarriedOutOnTheWindowThread) {
  GalleryWindow window;
  std::thread worker([&] {
    window.AddComboItem("from a worker");
    window.SetPicture(3, Bytes(std::string("x")));
  });
  worker.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.findChild<QComboBox*>("组合框1")->count(), 1);
  EXPECT_EQ(window.GetPicture(3), Bytes(std::string("x")));
}

}  // namespace
}  // namespace gallery

namespace gallery {
namespace {

TEST_F(GalleryWindowTest, ArrowKeysStepLikeTheButtonsWhileTheyAreEnabled) {
  GalleryWindow window;
  ShowWithAlbums(window);
  auto* previous = window.findChild<QPushButton*>("按钮1");
  // A focused button would otherwise take the arrows to move the focus.
  window.findChild<QPushButton*>("按钮2")->setFocus();
  // Left while "上一页" is greyed out does nothing; Right does what "下一页" does: from no
  // selection to the second album, which is asked for.
  QTest::keyClick(&window, Qt::Key_Left);
  QTest::keyClick(&window, Qt::Key_Right);
  ASSERT_TRUE(WaitUntil([&] { return site_.Count("/gexing/b.html") == 1; }));
  EXPECT_EQ(window.GetCurrentItem(), 1);
  EXPECT_TRUE(previous->isEnabled());
  QTest::keyClick(&window, Qt::Key_Left);
  ASSERT_TRUE(WaitUntil([&] { return site_.Count("/gexing/a.html") == 1; }));
  EXPECT_EQ(window.GetCurrentItem(), 0);
  // Nothing else was asked for: the first Left had no effect.
  EXPECT_EQ(site_.Targets(), (std::vector<std::string>{"/gexing/b.html", "/gexing/a.html"}));
}

TEST_F(GalleryWindowTest, FocusedComboBoxKeepsItsKeys) {
  GalleryWindow window;
  ShowWithAlbums(window);
  auto* combo = window.findChild<QComboBox*>("组合框1");
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentIndex(), 0);
  QTest::keyClick(combo, Qt::Key_End);
  EXPECT_EQ(combo->currentIndex(), 2);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->currentIndex(), 1);
  // Only the Right arrow steps an album: from the selected second album to the third.
  QTest::keyClick(combo, Qt::Key_Right);
  ASSERT_TRUE(WaitUntil([&] { return site_.Count("/gexing/c.html") == 1; }));
  EXPECT_EQ(site_.Targets(), std::vector<std::string>{"/gexing/c.html"});
}

}  // namespace
}  // namespace gallery
