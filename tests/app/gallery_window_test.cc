// The window's widgets on Qt's offscreen platform: geometry, names, the start-up state, a press
// on a picture box saving its bytes, and the arrow keys.

#include "app/gallery_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/gallery_state.h"
#include "app/picture_box.h"
#include "platform/qt_event_pump.h"
#include "tests/app/scoped_no_file_growth.h"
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
    platform::InstallQtEventPump();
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

  testing::TestSite site_;  // serves only what a test puts on it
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
  // The site has no list page, so the start-up worker shows the album of the empty id. Its
  // second picture source is the only one with a box (box 2): setting it is the worker's last
  // call on the window.
  site_.PutAlbum("", 2);
  GalleryWindow window;
  window.HandleWindowCreated();
  EXPECT_FALSE(window.findChild<QPushButton*>("按钮1")->isEnabled());
  EXPECT_TRUE(window.findChild<QPushButton*>("按钮2")->isEnabled());
  // The worker must be done with the window, the site and the program's tables before they go
  // away; a worker still matching patterns while the process exits races with the exit.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return window.GetPicture(2) == Bytes(std::string("picture -2")); }, 20000));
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

  // Bytes that are not GBK (a lone lead byte, 0xFF) come back exactly as they were added.
  const Text notGbk("id\xFF\x81");
  window.AddComboItem(notGbk);
  window.SetCurrentItem(2);
  EXPECT_EQ(window.GetComboText(), notGbk);
}

// The desktop folder's name is one GBK cannot hold; the tool tip shows it all the same.
TEST_F(GalleryWindowTest, PressOnABoxSavesItsBytesAndSaysWhere) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", home.path());
  testing::WriteFile(home.path() + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/바탕화면\"\n");
  const std::string desktop = home.path() + "/바탕화면";
  GalleryWindow window;
  const Bytes bytes(std::string("not a picture\0but kept", 22));
  window.SetPicture(9, bytes);
  EXPECT_EQ(window.GetPicture(9), bytes);
  QTest::mouseClick(window.findChild<PictureBox*>("图片框9"), Qt::LeftButton);
  std::vector<std::string> saved, names;
  for (const auto& e : std::filesystem::directory_iterator(desktop)) {
    saved.push_back(testing::ReadFile(e.path().string()));
    names.push_back(e.path().filename().string());
  }
  ASSERT_EQ(saved, std::vector<std::string>{bytes.str()});
  // The label tells where the picture went, then invites the next press again.
  auto* label = window.findChild<QLabel*>("标签1");
  EXPECT_EQ(label->text().toStdString(), "已存到桌面\n" + names[0]);
  EXPECT_EQ(label->toolTip().toStdString(), desktop + "/" + names[0]);
  EXPECT_EQ(label->geometry(), QRect(408, 512, 96, 40));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return label->text() == QString::fromUtf8("单击图片下载"); }, 20000));
}

// A press that cannot save writes nothing, and the label says why.
TEST_F(GalleryWindowTest, PressThatCannotSaveSaysWhy) {
  struct Case {
    const char* name;
    const char* userDirs;
    bool noFileGrowth;
    std::string picture;
    const char* want;
  } cases[] = {
      {"box without a picture", "", false, "", "未能保存:\n没有图片"},
      {"desktop below a file", "XDG_DESKTOP_DIR=\"$HOME/user-dirs.dirs/Desktop\"\n", false,
       "picture", "未能保存:\n无法使用桌面"},
      {"write fails", "", true, "picture", "未能保存:\n无法写入桌面"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir home;
    testing::ScopedEnv homeEnv("HOME", home.path());
    testing::ScopedEnv configEnv("XDG_CONFIG_HOME", home.path());
    testing::WriteFile(home.path() + "/user-dirs.dirs", c.userDirs);
    GalleryWindow window;
    if (!c.picture.empty()) window.SetPicture(2, Bytes(c.picture));
    {
      std::optional<testing::ScopedNoFileGrowth> limit;
      if (c.noFileGrowth) limit.emplace();
      QTest::mouseClick(window.findChild<PictureBox*>("图片框2"), Qt::LeftButton);
    }
    EXPECT_EQ(window.findChild<QLabel*>("标签1")->text().toStdString(), c.want);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.path())) {
      if (e.is_regular_file()) files.push_back(e.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"user-dirs.dirs"});
  }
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

// A worker's SetPicture is carried out on the window thread later than a SetPicture the window
// thread makes after it: the later call still wins.
TEST_F(GalleryWindowTest, LaterSetPictureWins) {
  GalleryWindow window;
  std::thread worker([&] { window.SetPicture(4, Bytes(std::string("earlier, from a worker"))); });
  worker.join();  // queued, not yet carried out
  window.SetPicture(4, Bytes(std::string("later")));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.GetPicture(4), Bytes(std::string("later")));
}

// While "下一页" downloads album 2's pictures, a click on "下一页" and then a press on 图片框2
// arrive. Both are kept and handled after the handler returns, in that order: the second click
// starts album 3, and the press is handled at the first point where its page download lets
// pending input run (as a press waiting in the queue always was), saving what the box holds
// then. The busy cursor shows only while a handler downloads.
TEST_F(GalleryWindowTest, InputDuringPictureDownloadsIsHandledAfterwardsInOrder) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  for (const char* id : {"1", "2", "3"}) site_.PutAlbum(id, 4);
  site_.SetPictureDelay(150);
  GalleryWindow window;
  for (const char* id : {"1", "2", "3"}) window.AddComboItem(id);
  window.winId();  // a window for the window system's input to arrive at
  auto* next = window.findChild<QPushButton*>("按钮2");
  auto* box = window.findChild<PictureBox*>("图片框2");
  int album3AskedAtPress = -1;
  QObject::connect(box, &PictureBox::Pressed,
                   [&] { album3AskedAtPress = site_.Count("/gexing/3.html"); });

  bool injected = false;
  std::vector<Qt::CursorShape> cursors;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (injected || site_.Count("/pics/2-2.jpg") == 0) return;
    injected = true;  // album 2's pictures are downloading on the window thread
    const QCursor* cursor = QGuiApplication::overrideCursor();
    cursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    // Through the window, as input from the window system comes.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, next->geometry().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, box->geometry().center());
  });
  poll.start(5);
  QTest::mouseClick(next, Qt::LeftButton);  // returns when album 2 is shown
  EXPECT_TRUE(injected);
  EXPECT_EQ(cursors, std::vector<Qt::CursorShape>{Qt::BusyCursor});
  EXPECT_EQ(site_.Count("/gexing/3.html"), 0);  // nothing ran inside the downloads
  EXPECT_EQ(album3AskedAtPress, -1);

  ASSERT_TRUE(QTest::qWaitFor([&] { return site_.Count("/pics/3-4.jpg") == 1; }, 20000));
  EXPECT_EQ(album3AskedAtPress, 1);  // the click was handled first
  std::vector<std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(home.path() + "/Desktop")) {
    saved.push_back(testing::ReadFile(e.path().string()));
  }
  EXPECT_EQ(saved, std::vector<std::string>{"picture 2-2"});
  EXPECT_EQ(window.GetComboText(), Text("3"));
  EXPECT_EQ(AlbumsViewed(), 2);
  const std::vector<std::string> targets = site_.Targets();
  const auto album3 = std::find(targets.begin(), targets.end(), "/gexing/3.html");
  const auto lastOf2 = std::find(targets.begin(), targets.end(), "/pics/2-4.jpg");
  EXPECT_LT(lastOf2 - targets.begin(), album3 - targets.begin());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::overrideCursor() == nullptr; }, 20000));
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
