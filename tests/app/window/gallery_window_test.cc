// The window's widgets on Qt's offscreen platform, with an album engine behind them: geometry and
// names, what the boxes show, presses that save, keys, and input that acts at once while pictures
// are still on their way.

#include "app/window/gallery_window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "app/engine/album_engine.h"
#include "app/window/picture_box.h"
#include "tests/app/engine/scoped_no_file_growth.h"
#include "tests/app/engine/test_site.h"
#include "tests/app/pictures/picture_fixtures.h"
#include "tests/app/pictures/still_fixtures.h"
#include "tests/app/window/offscreen_app.h"
#include "tests/app/window/window_test_support.h"
#include "tests/scoped_temp_dir.h"
#include "tools/picture_encode.h"
#include "tools/still_encode.h"

namespace gallery {
namespace {

SaveOutcome SaveToDesktop(std::string_view bytes) { return SavePictureBytes(bytes); }

QRect Geometry(GalleryWindow& window, const char* name) {
  QWidget* child = window.findChild<QWidget*>(QString::fromUtf8(name));
  return child ? child->geometry() : QRect();
}

// The contents of the files under their final names in the desktop folder: a save in progress
// is a hidden ".…part" file, which a user does not see as a picture yet.
std::vector<std::string> DesktopFiles(const std::string& home) {
  std::vector<std::string> contents;
  if (!std::filesystem::exists(home + "/Desktop")) return contents;
  for (const auto& e : std::filesystem::directory_iterator(home + "/Desktop")) {
    if (e.path().filename().string().front() == '.') continue;
    contents.push_back(testing::ReadFile(e.path().string()));
  }
  return contents;
}

using testing::PictureContent;
using testing::WaitUntil;

// The address the label's link leads to; empty when it shows no link.
QString LinkOf(const QLabel& label) {
  const QRegularExpressionMatch link =
      QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).match(label.text());
  return link.hasMatch() ? link.captured(1) : QString();
}

class GalleryWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureOffscreenApplication(); }

  // The window with an engine attached, browsing the test's site.
  void Attach(GalleryWindow& window, bool prefetch = false,
              BackgroundWork::SaveFn save = SaveToDesktop) {
    EngineSettings settings;
    settings.site = site_.Site();
    settings.prefetch = prefetch;
    settings.retry.delays = {};
    work_ = std::make_unique<BackgroundWork>(
        [&window](std::function<void()> fn) { window.Post(std::move(fn)); }, DecodeThreads(),
        std::move(save));
    engine_ = std::make_unique<AlbumEngine>(window, settings, *work_);
    window.Attach(*engine_, *work_);
  }

  // A site of albums a, b and c with four sources each, shown from start-up, the window active
  // as keyboard shortcuts need.
  void StartWithAlbums(GalleryWindow& window, bool prefetch = false,
                       BackgroundWork::SaveFn save = SaveToDesktop) {
    site_.Put("/gexingqqziyuan/touxiang/", testing::TestSite::ListPage({"a", "b", "c"}));
    for (const char* id : {"a", "b", "c"}) site_.PutAlbum(id, 4);
    Attach(window, prefetch, std::move(save));
    engine_->HandleWindowCreated();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(WaitUntil(
        [&] { return window.findChild<QLabel*>("标签2")->text() == QString::fromUtf8("相册 a"); }));
  }

  // A new window, after the engine and the window of before have gone, in that order: the
  // engine's workers hand their results to the window until the engine is gone.
  GalleryWindow& NewWindow() {
    engine_.reset();
    work_.reset();
    window_.emplace();
    return *window_;
  }

  void TearDown() override {
    engine_.reset();  // the engine and the work that posts to the window go before it
    work_.reset();
    window_.reset();
  }

  testing::TestSite site_;  // serves only what a test puts on it
  std::optional<GalleryWindow> window_;
  std::unique_ptr<BackgroundWork> work_;
  std::unique_ptr<AlbumEngine> engine_;
};

TEST_F(GalleryWindowTest, GeometryAndNames) {
  GalleryWindow& window = NewWindow();
  EXPECT_EQ(window.geometry(), QRect(50, 50, 938, 646));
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
    const QRect got = Geometry(window, c.name);
    if (std::string_view(c.name).starts_with("图片框")) {
      EXPECT_EQ(got, c.want);
    } else {
      // A control whose text would not fit at the desktop's font size grows about its place.
      EXPECT_TRUE(got.contains(c.want))
          << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
      EXPECT_LE((got.center() - c.want.center()).manhattanLength(), 2);
    }
  }
  EXPECT_EQ(window.findChildren<PictureBox*>().size(), 17);
  EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->text(), QString::fromUtf8("上一页"));
  EXPECT_EQ(window.findChild<QPushButton*>("按钮2")->text(), QString::fromUtf8("下一页"));
  EXPECT_EQ(window.findChild<QLabel*>("标签1")->text(), QString::fromUtf8("单击图片下载"));
  auto* combo = window.findChild<QComboBox*>("组合框1");
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(GalleryWindowTest, StartupShowsTheFirstAlbumWithPreviousGreyedOut) {
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window);
  EXPECT_FALSE(window.findChild<QPushButton*>("按钮1")->isEnabled());
  EXPECT_TRUE(window.findChild<QPushButton*>("按钮2")->isEnabled());
  EXPECT_EQ(window.GetCurrentItem(), 0);
  EXPECT_EQ(window.findChild<QLabel*>("标签2")->text(), QString::fromUtf8("相册 a"));
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("个性头像浏览 - 相册 a"));
}

TEST_F(GalleryWindowTest, ComboOperationsClampAndKeepTheSelection) {
  GalleryWindow& window = NewWindow();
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

// Loading, failed, empty and a picture that cannot be shown all look different; a failed box
// says why in its tool tip, and every box has an accessible name.
TEST_F(GalleryWindowTest, BoxStatesLookDifferent) {
  GalleryWindow& window = NewWindow();
  const BoxContent contents[] = {
      {},
      {BoxState::kLoading, nullptr, nullptr, {}, {}},
      {BoxState::kFailed, nullptr, nullptr, Text("\xB7\xFE\xCE\xF1\xC6\xF7"), {}},  // 服务器
      PictureContent("no picture"),
  };
  std::vector<QImage> looks;
  auto* box = window.findChild<PictureBox*>("图片框2");
  for (const BoxContent& c : contents) {
    window.SetPicture(2, c);
    looks.push_back(box->grab().toImage());
  }
  for (std::size_t i = 0; i < looks.size(); ++i) {
    for (std::size_t j = i + 1; j < looks.size(); ++j) EXPECT_NE(looks[i], looks[j]) << i << j;
  }
  window.SetPicture(2, contents[2]);
  EXPECT_EQ(box->toolTip(), QString::fromUtf8("服务器"));
  EXPECT_EQ(box->accessibleName(), QString::fromUtf8("图片 1/17"));
}

// An album of hostile pictures, as a site may serve them: headers claiming huge sizes, files cut
// short, a page where a picture should be. Each box shows what it can or says why it shows
// nothing, the album settles, and the process stays far below 400 MB.
TEST_F(GalleryWindowTest, HostilePicturesAreRefusedCheaplyAndSaySo) {
  const RgbaPixels pixels = testing::HalfRedRgba(64, 48);
  const auto half = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;  // what the tool tip must say, of a box showing nothing or standing still
  };
  const std::vector<Case> cases = {
      {"GIF of 1000 frames on a 4000² screen",
       testing::ReadFile(GALLERY_ANIMATION_FIXTURES "/gif_huge_screen.gif"), "动画太大"},
      {"WebP claiming 16383²", testing::WebpHeaderOnly(16383, 16383), "图片太大"},
      {"AVIF grid claiming 60000²", testing::AvifGridClaiming(60000, 60000), "图片太大"},
      {"PNG claiming 100000²", testing::PngHeaderOnly(100000, 100000), "图片太大"},
      {"cut GIF", half(EncodeAnimatedGif(64, 48, 6, 5)), nullptr},
      {"cut WebP", half(EncodeWebp(pixels, 64, 48, {})), nullptr},
      {"cut AVIF", half(EncodeAvif(pixels, 64, 48, {})), nullptr},
      {"cut BMP", half(EncodeBmp(pixels, 64, 48)), nullptr},
      {"cut PNG", half(EncodePng(std::vector<unsigned char>(pixels), 64, 48, 4)), nullptr},
      {"a page", "<!DOCTYPE html><html>no hotlinking</html>", "不是图片"},
  };
  // Box n shows the page's n-th source: the first is shown by none.
  std::vector<std::string> addresses = {site_.PictureUrl("unshown.jpg")};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "h-" + std::to_string(i) + ".jpg";
    site_.Put("/pics/" + name, cases[i].bytes);
    addresses.push_back(site_.PictureUrl(name));
  }
  site_.Put("/gexingqqziyuan/touxiang/", testing::TestSite::ListPage({"h"}));
  site_.Put("/gexing/h.html", testing::TestSite::AlbumPage(addresses));
  GalleryWindow& window = NewWindow();
  Attach(window);
  engine_->HandleWindowCreated();
  window.show();
  ASSERT_TRUE(WaitUntil([&] {
    return engine_->Store().Find(Text("h")) && engine_->Store().Find(Text("h"))->Settled(false);
  })) << window.findChild<QLabel*>("标签2")->text().toStdString();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto* box = window.findChild<PictureBox*>(QString::fromUtf8("图片框%1").arg(i + 2));
    if (!box->image().isNull()) {  // shown, at least in part, or standing still
      EXPECT_EQ(box->toolTip().isEmpty(), cases[i].why == nullptr) << box->toolTip().toStdString();
      if (cases[i].why) {
        EXPECT_TRUE(box->toolTip().contains(QString::fromUtf8(cases[i].why)));
        EXPECT_TRUE(box->accessibleDescription().contains(box->toolTip()));
      }
      continue;
    }
    EXPECT_FALSE(box->toolTip().isEmpty());
    if (cases[i].why) {
      EXPECT_TRUE(box->toolTip().contains(QString::fromUtf8(cases[i].why)))
          << box->toolTip().toStdString();
    }
    EXPECT_TRUE(box->accessibleDescription().contains(box->toolTip().section(": ", -1)));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss / 1024, 400);
}

// The desktop folder's name is one GBK cannot hold; the tool tip shows it all the same.
TEST_F(GalleryWindowTest, PressOnABoxSavesItsBytesAndSaysWhere) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", home.path());
  testing::WriteFile(home.path() + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/바탕화면\"\n");
  const std::string desktop = home.path() + "/바탕화면";
  GalleryWindow& window = NewWindow();
  Attach(window);
  const std::string bytes("not a picture\0but kept", 22);
  window.SetPicture(9, PictureContent(bytes));
  EXPECT_EQ(window.GetPicture(9), Bytes(bytes));
  // A double-click from the window system is a press and release, then a double-click event in
  // place of the second press: one save.
  auto* box = window.findChild<PictureBox*>("图片框9");
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::mouseDClick(box, Qt::LeftButton);
  auto* label = window.findChild<QLabel*>("标签1");
  ASSERT_TRUE(WaitUntil([&] {
    return label->accessibleName().startsWith(QString::fromUtf8("已存到桌面"));
  })) << label->text().toStdString();
  std::vector<std::string> saved, names;
  for (const auto& e : std::filesystem::directory_iterator(desktop)) {
    saved.push_back(testing::ReadFile(e.path().string()));
    names.push_back(e.path().filename().string());
  }
  ASSERT_EQ(saved, std::vector<std::string>{bytes});
  // The label tells where the picture went, as a link to the folder, then invites the next press
  // again.
  EXPECT_EQ(label->accessibleName().toStdString(), "已存到桌面\n" + names[0]);
  const QString href = LinkOf(*label);
  EXPECT_EQ(label->text(), QStringLiteral("<a href=\"%1\">").arg(href) +
                               QString::fromUtf8("已存到桌面<br>") +
                               QString::fromStdString(names[0]) + QStringLiteral("</a>"));
  EXPECT_EQ(label->toolTip().toStdString(), desktop + "/" + names[0]);
  EXPECT_TRUE(label->geometry().contains(QRect(408, 512, 96, 40)));
  EXPECT_LE((label->geometry().center() - QRect(408, 512, 96, 40).center()).manhattanLength(), 2);
  std::vector<std::string> opened;
  window.SetFolderOpener([&](const QUrl& folder) { opened.push_back(testing::PathBytes(folder)); });
  emit label->linkActivated(href);
  EXPECT_EQ(opened, std::vector<std::string>{desktop});
  // Then it invites the next press again.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return label->text() == QString::fromUtf8("单击图片下载"); }, 20000));
}

// A desktop folder whose name is no UTF-8 (GBK "测试" under a UTF-8 locale): no QString can hold
// it, yet the label's link and the folder opened are that folder, byte for byte.
TEST_F(GalleryWindowTest, SavedMessageLinksToAFolderWhoseNameIsNoUtf8) {
  testing::ScopedTempDir root;
  const std::string home = root.path() + "/\xb2\xe2\xca\xd4";
  ASSERT_TRUE(std::filesystem::create_directory(home));
  testing::ScopedEnv homeEnv("HOME", home);
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  GalleryWindow& window = NewWindow();
  Attach(window);
  window.SetPicture(9, PictureContent("bytes"));
  QTest::mouseClick(window.findChild<PictureBox*>("图片框9"), Qt::LeftButton);
  auto* label = window.findChild<QLabel*>("标签1");
  ASSERT_TRUE(WaitUntil([&] { return !LinkOf(*label).isEmpty(); })) << label->text().toStdString();
  EXPECT_EQ(testing::PathBytes(QUrl(LinkOf(*label))), home + "/Desktop");
  std::vector<std::string> opened;
  window.SetFolderOpener([&](const QUrl& folder) { opened.push_back(testing::PathBytes(folder)); });
  emit label->linkActivated(LinkOf(*label));
  EXPECT_EQ(opened, std::vector<std::string>{home + "/Desktop"});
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
    GalleryWindow& window = NewWindow();
    Attach(window);
    if (!c.picture.empty()) window.SetPicture(2, PictureContent(c.picture));
    auto* label = window.findChild<QLabel*>("标签1");
    {
      std::optional<testing::ScopedNoFileGrowth> limit;
      if (c.noFileGrowth) limit.emplace();
      QTest::mouseClick(window.findChild<PictureBox*>("图片框2"), Qt::LeftButton);
      EXPECT_TRUE(WaitUntil([&] { return label->text().toStdString() == c.want; }));
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.path())) {
      if (e.is_regular_file()) files.push_back(e.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"user-dirs.dirs"});
  }
}

// While album b's pictures are slow to come, "下一页" acts at once, and a press saves the bytes
// its box showed at the moment of the press, whatever the box shows by the time the file is
// written.
TEST_F(GalleryWindowTest, InputActsAtOnceWhilePicturesAreOnTheirWay) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window);
  site_.SetPictureDelay(400);
  auto* next = window.findChild<QPushButton*>("按钮2");
  QTest::mouseClick(window.findChild<PictureBox*>("图片框3"), Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(window.GetComboText(), Text("b"));
  QTest::mouseClick(next, Qt::LeftButton);  // before any picture of b arrived
  EXPECT_EQ(window.GetComboText(), Text("c"));
  EXPECT_EQ(window.findChild<PictureBox*>("图片框3")->content().state, BoxState::kLoading);
  ASSERT_TRUE(WaitUntil([&] { return !DesktopFiles(home.path()).empty(); }));
  EXPECT_EQ(DesktopFiles(home.path()), std::vector<std::string>{"picture a-3"});
  ASSERT_TRUE(WaitUntil([&] {
    for (int box = 2; box <= 4; ++box) {
      if (window.GetPicture(box) != Bytes("picture c-" + std::to_string(box))) return false;
    }
    return true;
  }));
}

// A desktop folder that hangs (a share whose server stopped) holds up no album: a press made
// while an earlier save still waits says so at once, and the album steps on meanwhile.
TEST_F(GalleryWindowTest, PressesWhileASaveHangsSayTheyWaitAndAlbumsGoOn) {
  struct Held {
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
  };
  auto held = std::make_shared<Held>();
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window, false, [held](std::string_view) {
    std::unique_lock<std::mutex> lock(held->mutex);
    held->released.wait(lock, [&] { return held->go; });
    return SaveOutcome{SaveOutcome::Kind::kSaved, "/nowhere/1.jpg"};
  });
  auto* label = window.findChild<QLabel*>("标签1");
  QTest::mouseClick(window.findChild<PictureBox*>("图片框3"), Qt::LeftButton);
  QTest::mouseClick(window.findChild<PictureBox*>("图片框4"), Qt::LeftButton);
  EXPECT_TRUE(label->accessibleName().startsWith(QString::fromUtf8("正在等待前面 1 张图片存完")))
      << label->accessibleName().toStdString();
  QTest::mouseClick(window.findChild<QPushButton*>("按钮2"), Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return window.GetPicture(4) == Bytes(std::string("picture b-4")); }));
  {
    std::lock_guard<std::mutex> lock(held->mutex);
    held->go = true;
  }
  held->released.notify_all();
  EXPECT_TRUE(WaitUntil(
      [&] { return label->accessibleName().startsWith(QString::fromUtf8("已存到桌面")); }));
}

TEST_F(GalleryWindowTest, ArrowKeysStepLikeTheButtonsWhileTheyAreEnabled) {
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window);
  auto* previous = window.findChild<QPushButton*>("按钮1");
  // A focused button would otherwise take the arrows to move the focus.
  window.findChild<QPushButton*>("按钮2")->setFocus();
  // Left while "上一页" is greyed out does nothing; Right does what "下一页" does.
  QTest::keyClick(&window, Qt::Key_Left);
  EXPECT_EQ(window.GetCurrentItem(), 0);
  QTest::keyClick(&window, Qt::Key_Right);
  ASSERT_TRUE(WaitUntil([&] { return window.GetPicture(4) == Bytes(std::string("picture b-4")); }));
  EXPECT_EQ(window.GetCurrentItem(), 1);
  EXPECT_TRUE(previous->isEnabled());
  // A button's shortcut clicks it after a short animation.
  QTest::keyClick(&window, Qt::Key_Left);
  ASSERT_TRUE(WaitUntil([&] { return window.GetCurrentItem() == 0; }));
  EXPECT_EQ(window.GetPicture(4), Bytes(std::string("picture a-4")));  // kept: shown at once
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_EQ(site_.Count("/gexing/a.html"), 1);
}

// The drop-down keeps its own keys while it has the focus; choosing an album there shows it.
TEST_F(GalleryWindowTest, FocusedComboBoxKeepsItsKeysAndShowsWhatItChooses) {
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window);
  auto* combo = window.findChild<QComboBox*>("组合框1");
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_End);
  EXPECT_EQ(combo->currentIndex(), 2);
  ASSERT_TRUE(WaitUntil([&] { return window.GetPicture(4) == Bytes(std::string("picture c-4")); }));
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->currentIndex(), 1);
  ASSERT_TRUE(WaitUntil([&] { return window.GetPicture(4) == Bytes(std::string("picture b-4")); }));
  // The Right arrow steps an album: from the chosen b to c, kept, so asked for only once.
  QTest::keyClick(combo, Qt::Key_Right);
  ASSERT_TRUE(WaitUntil([&] { return combo->currentIndex() == 2; }));
  EXPECT_EQ(window.GetPicture(4), Bytes(std::string("picture c-4")));
  EXPECT_EQ(site_.Count("/gexing/c.html"), 1);
}

TEST_F(GalleryWindowTest, F5FetchesTheAlbumAgain) {
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window);
  QTest::keyClick(&window, Qt::Key_F5);
  ASSERT_TRUE(WaitUntil([&] { return site_.Count("/pics/a-4.jpg") == 2; }));
  ASSERT_TRUE(WaitUntil([&] { return window.GetPicture(4) == Bytes(std::string("picture a-4")); }));
  EXPECT_EQ(site_.Count("/gexing/a.html"), 2);
}

// An album page that never comes: after a moment a busy bar moves under the status line, in a
// place of its own; Esc stops the wait and F5 asks again.
TEST_F(GalleryWindowTest, LatePageShowsABusyBarAndEscStopsTheWait) {
  GalleryWindow& window = NewWindow();
  StartWithAlbums(window);
  auto* busy = window.findChild<QProgressBar*>("busy");
  auto* status = window.findChild<QLabel*>("标签2");
  ASSERT_NE(busy, nullptr);
  EXPECT_FALSE(busy->isVisible());
  site_.FailNext("/gexing/b.html", {Reply{"", 600000}});
  window.findChild<QPushButton*>("按钮2")->click();
  ASSERT_TRUE(WaitUntil([&] { return busy->isVisible(); }));
  EXPECT_EQ(busy->maximum(), 0);  // no figure: it moves
  EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("正在打开相册 b…  http://")));
  for (QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != busy && other->isVisible()) {
      EXPECT_FALSE(other->geometry().intersects(busy->geometry()))
          << other->objectName().toStdString();
    }
  }

  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(busy->isVisible());
  EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("已停止打开相册 b (F5 重试)  http://")));
  QTest::keyClick(&window, Qt::Key_F5);
  ASSERT_TRUE(WaitUntil([&] { return status->text() == QString::fromUtf8("相册 b"); }));
  EXPECT_FALSE(busy->isVisible());
  EXPECT_EQ(site_.Count("/gexing/b.html"), 2);
}

}  // namespace
}  // namespace gallery
