// What the window does with a picture besides a press, on Qt's offscreen platform: the closer
// look, the picture's menu, the label's link, the keys between the boxes, and what assistive
// technology is told.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>

#include "app/engine/album_engine.h"
#include "app/window/box_keyboard.h"
#include "app/window/closer_look.h"
#include "app/window/gallery_window.h"
#include "app/window/picture_box.h"
#include "tests/app/engine/test_site.h"
#include "tests/app/pictures/picture_fixtures.h"
#include "tests/app/window/window_test_support.h"
#include "tests/scoped_temp_dir.h"
#include "tools/picture_encode.h"

namespace gallery {
namespace {

using testing::PictureContent;
using testing::WaitUntil;

// The box of a number the test knows to be a box's.
BoxNumber NumberedBox(int number) { return *BoxNumber::From(number); }

TEST(NeighbourBoxTest, ArrowsFollowTheGridOfFiveColumns) {
  struct Case {
    int box;
    int key;
    int want;
  } cases[] = {
      {2, Qt::Key_Left, 2},    {2, Qt::Key_Right, 3},  {6, Qt::Key_Right, 7},
      {7, Qt::Key_Left, 6},    {2, Qt::Key_Up, 2},     {2, Qt::Key_Down, 7},
      {12, Qt::Key_Down, 17},  {14, Qt::Key_Down, 14},  // the last row has two boxes
      {18, Qt::Key_Right, 18}, {18, Qt::Key_Up, 13},   {9, Qt::Key_Home, 2},
      {9, Qt::Key_End, 18},    {9, Qt::Key_A, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.box << " key " << c.key);
    EXPECT_EQ(NeighbourBox(NumberedBox(c.box), c.key).number(), c.want);
  }
}

// The closer look alone, with decodes that answer when the test says: a late answer for a
// picture no longer shown is dropped.
TEST(CloserLookTest, StepsOverBoxesWithoutPicturesAndDropsLateDecodes) {
  testing::EnsureOffscreenApplication();
  std::map<int, BoxContent> boxes = {
      {3, PictureContent(testing::EncodePng(40, 20))},
      {4, {BoxState::kFailed, nullptr, nullptr, Text("x"), {}}},
      {5, {BoxState::kLoading, nullptr, nullptr, {}, {}}},
      {7, PictureContent("not a picture")},
  };
  struct Request {
    std::shared_ptr<const HeldData> bytes;
    std::function<void(std::shared_ptr<const DecodedPicture>)> done;
  };
  std::vector<Request> requests;
  QWidget window;
  window.resize(600, 400);
  window.show();
  CloserLook look(
      &window,
      [&](BoxNumber box) { return boxes.count(box.number()) ? boxes[box.number()] : BoxContent(); },
      [&](auto bytes, int, int, auto done) {
        requests.push_back({bytes, done});
      });
  auto answer = [&](std::size_t i, int width) {
    auto picture = std::make_shared<DecodedPicture>();
    picture->width = width, picture->height = 10;
    picture->rgba.assign(static_cast<std::size_t>(width) * 10 * 4, 0xFF);
    requests[i].done(picture);
  };

  EXPECT_FALSE(look.Open(NumberedBox(4)));  // failed: nothing to look at
  EXPECT_FALSE(look.isVisible());
  ASSERT_TRUE(look.Open(NumberedBox(3)));
  EXPECT_EQ(look.geometry(), window.rect());
  EXPECT_EQ(look.accessibleName(), QString::fromUtf8("大图: 图片 2/17"));
  QTest::keyClick(&look, Qt::Key_Right);  // over failed 4, loading 5 and empty 6
  EXPECT_EQ(look.box(), NumberedBox(7));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].bytes->view(), "not a picture");
  requests[1].done(std::make_shared<DecodedPicture>());  // cannot be decoded: "无法显示"
  EXPECT_TRUE(look.image().isNull());
  answer(0, 20);  // the late answer for box 3
  EXPECT_TRUE(look.image().isNull());
  EXPECT_FALSE(look.ShowsFullPicture());
  QTest::keyClick(&look, Qt::Key_Right);  // nothing after box 7
  EXPECT_EQ(look.box(), NumberedBox(7));
  QTest::keyClick(&look, Qt::Key_Left);
  EXPECT_EQ(look.box(), NumberedBox(3));
  answer(2, 30);
  EXPECT_TRUE(look.ShowsFullPicture());
  EXPECT_EQ(look.image().width(), 30);
  QTest::keyClick(&look, Qt::Key_Escape);
  EXPECT_EQ(look.box(), std::nullopt);
  look.Open(NumberedBox(7));
  QTest::mouseClick(&look, Qt::LeftButton);
  EXPECT_FALSE(look.isVisible());
  answer(3, 40);  // after closing: dropped
  EXPECT_TRUE(look.image().isNull());
}

class PictureActionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureOffscreenApplication(); }

  // Album "a" shown from start-up with a JPEG in box 2, a picture that fails in box 3 and a PNG
  // in box 4; album "b" after it. The window is active, as keyboard shortcuts need.
  GalleryWindow& Start() {
    site_.Put("/gexingqqziyuan/touxiang/", testing::TestSite::ListPage({"a", "b"}));
    // Source 1 has no box: boxes 2 … 18 show sources 2 … 18.
    site_.Put("/gexing/a.html", testing::TestSite::AlbumPage(
                                    {site_.PictureUrl("a-0.jpg"), site_.PictureUrl("a-1.jpg"),
                                     site_.PictureUrl("a-2.jpg"), site_.PictureUrl("a-3.png")}));
    site_.Put("/pics/a-1.jpg", jpeg_);
    site_.Put("/pics/a-3.png", png_);
    site_.PutAlbum("b", 2);
    window_.emplace();
    EngineSettings settings;
    settings.site = site_.Site();
    settings.prefetch = false;
    settings.retry.delays = {};
    GalleryWindow& window = *window_;
    work_ = std::make_unique<BackgroundWork>(
        [&window](std::function<void()> fn) { window.Post(std::move(fn)); });
    engine_ = std::make_unique<AlbumEngine>(window, settings, *work_);
    window.Attach(*engine_, *work_);
    window.SetFolderOpener([this](const QUrl& f) { opened_.push_back(testing::PathBytes(f)); });
    window.SetSavedPictures(saved_);
    engine_->HandleWindowCreated();
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(WaitUntil([&] { return Label("标签2")->text().startsWith("相册 a:"); }));
    return window;
  }

  // At start the drop-down has the focus; the grid is the next tab stop after "下一页".
  void TabIntoTheGrid() {
    window_->findChild<QPushButton*>(QString::fromUtf8("按钮2"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }

  void TearDown() override {
    engine_.reset();  // the engine and the work that posts to the window go before it
    work_.reset();
    window_.reset();
  }

  PictureBox* Box(int n) {
    return window_->findChild<PictureBox*>(QStringLiteral("图片框%1").arg(n));
  }
  QLabel* Label(const char* name) { return window_->findChild<QLabel*>(QString::fromUtf8(name)); }
  CloserLook* Look() { return window_->findChild<CloserLook*>(); }

  // Opens box n's menu as a right-click does; its entries by text.
  std::map<std::string, QAction*> OpenMenu(int n) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            Box(n)->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Box(n), &event);
    std::map<std::string, QAction*> entries;
    QMenu* menu = window_->findChild<QMenu*>(QStringLiteral("pictureMenu"));
    if (!menu) return entries;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) entries[action->text().toStdString()] = action;
    }
    return entries;
  }
  // Chooses an entry; the menu closes and the entry's work starts.
  void Choose(QAction* entry) {
    entry->trigger();
    auto* menu = qobject_cast<QMenu*>(entry->parent());
    menu->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::string jpeg_ = testing::EncodeJpeg(400, 300, 3);  // a test may put others before Start
  std::string png_ = testing::EncodePng(300, 200);
  testing::TestSite site_;
  std::optional<GalleryWindow> window_;
  std::unique_ptr<BackgroundWork> work_;
  std::unique_ptr<AlbumEngine> engine_;
  std::vector<std::string> opened_;
  std::shared_ptr<SavedPictures> saved_;  // a test may set it before Start
};

// Space on a focused picture opens the look; Left and Right step through the pictures and never
// change the album; the picture decoded for the window replaces the small one.
TEST_F(PictureActionsTest, CloserLookTakesTheArrowKeysFromTheWindow) {
  GalleryWindow& window = Start();
  EXPECT_EQ(QApplication::focusWidget(), window.findChild<QComboBox*>());
  TabIntoTheGrid();
  ASSERT_EQ(QApplication::focusWidget(), Box(2));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  CloserLook* look = Look();
  ASSERT_TRUE(look->isVisible());
  EXPECT_EQ(look->box(), NumberedBox(2));
  ASSERT_TRUE(WaitUntil([&] { return look->ShowsFullPicture(); }));
  // Decoded for the window, larger than the box's 184 × 144, the aspect ratio kept.
  EXPECT_GT(look->image().width(), 184);
  EXPECT_EQ(look->image().width() * 3, look->image().height() * 4);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // over failed box 3
  EXPECT_EQ(look->box(), NumberedBox(4));
  ASSERT_TRUE(WaitUntil([&] { return look->ShowsFullPicture(); }));
  EXPECT_EQ(look->image().width() * 2, look->image().height() * 3);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(look->box(), NumberedBox(2));
  EXPECT_EQ(window.GetCurrentItem(), 0);
  EXPECT_EQ(*engine_->ShownAlbum(), Text("a"));
  EXPECT_EQ(site_.Count("/gexing/b.html"), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(look->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Box(2));

  // A middle click opens it too, and a click closes it.
  QTest::mouseClick(Box(4), Qt::MiddleButton);
  EXPECT_EQ(look->box(), NumberedBox(4));
  QTest::mouseClick(look, Qt::LeftButton);
  EXPECT_FALSE(look->isVisible());
}

// The arrows move the focus between the boxes, the window's album keys keep still meanwhile;
// Ctrl+S saves the focused picture, and the focus shows in the highlight colour.
TEST_F(PictureActionsTest, KeysMoveBetweenBoxesSaveAndShowTheFocus) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  GalleryWindow& window = Start();
  // A click saves without taking the focus: Left and Right still step albums after it.
  QTest::mouseClick(Box(4), Qt::LeftButton);
  EXPECT_NE(QApplication::focusWidget(), Box(4));
  QPalette palette = window.palette();
  palette.setColor(QPalette::Highlight, QColor(255, 0, 255));
  window.setPalette(palette);
  const QImage unfocused = Box(2)->grab().toImage();
  TabIntoTheGrid();
  ASSERT_EQ(QApplication::focusWidget(), Box(2));
  const QImage focused = Box(2)->grab().toImage();
  EXPECT_NE(focused, unfocused);
  EXPECT_EQ(focused.pixelColor(1, focused.height() / 2), QColor(255, 0, 255));
  struct Step {
    int key;
    int want;
  } steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Down, 9}, {Qt::Key_Left, 8},
               {Qt::Key_Up, 3},    {Qt::Key_End, 18},  {Qt::Key_Home, 2}};
  for (const Step& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(step.key));
    EXPECT_EQ(QApplication::focusWidget(), Box(step.want)) << step.key;
  }
  EXPECT_EQ(window.GetCurrentItem(), 0);
  // Tab leads back to the box that had the focus last.
  QTest::keyClick(Box(2), Qt::Key_Right);
  TabIntoTheGrid();
  EXPECT_EQ(QApplication::focusWidget(), Box(3));
  QTest::keyClick(Box(3), Qt::Key_Left);

  QTest::keyClick(Box(2), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(home.path() + "/Desktop"); }));
  ASSERT_TRUE(WaitUntil([&] {
    int files = 0;
    // Files under their final names: a save in progress is a hidden ".…part" file.
    for (const auto& e : std::filesystem::directory_iterator(home.path() + "/Desktop")) {
      files += e.path().filename().string().front() != '.' &&
               testing::ReadFile(e.path().string()) == jpeg_;
    }
    return files == 1;
  }));
}

TEST_F(PictureActionsTest, MenuCopiesSavesAndOpensTheFolder) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  Start();
  const std::vector<std::string> texts = {"查看大图", "保存到桌面",   "另存为…",
                                          "复制图片", "复制图片地址", "打开所在文件夹"};
  // A failed box offers nothing of its own; the album it belongs to can still be saved.
  std::map<std::string, QAction*> entries = OpenMenu(3);
  ASSERT_EQ(entries.size(), texts.size() + 1);
  for (const std::string& text : texts) EXPECT_FALSE(entries[text]->isEnabled()) << text;
  EXPECT_TRUE(entries["保存整个相册"]->isEnabled());
  qobject_cast<QMenu*>(entries.begin()->second->parent())->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The Menu key and Shift+F10 on a focused picture open the menu too.
  for (auto [key, modifier] :
       {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
    QTest::keyClick(Box(4), key, modifier);
    QMenu* menu = window_->findChild<QMenu*>(QStringLiteral("pictureMenu"));
    ASSERT_NE(menu, nullptr) << key;
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  entries = OpenMenu(4);
  for (const std::string& text : texts) {
    EXPECT_EQ(entries[text]->isEnabled(), text != "打开所在文件夹") << text;
  }
  Choose(entries["复制图片地址"]);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), site_.PictureUrl("a-3.png"));
  Choose(OpenMenu(4)["复制图片"]);
  ASSERT_TRUE(WaitUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(300, 200));  // full size
  Choose(OpenMenu(4)["查看大图"]);
  EXPECT_EQ(Look()->box(), NumberedBox(4));
  Look()->Close();

  Choose(OpenMenu(4)["保存到桌面"]);
  const std::string desktop = home.path() + "/Desktop";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(desktop); }));
  ASSERT_TRUE(WaitUntil([&] { return Label("标签1")->accessibleName().startsWith("已存到桌面"); }));
  entries = OpenMenu(4);
  EXPECT_TRUE(entries["打开所在文件夹"]->isEnabled());
  Choose(entries["打开所在文件夹"]);
  EXPECT_EQ(opened_, std::vector<std::string>{desktop});
  EXPECT_FALSE(OpenMenu(2)["打开所在文件夹"]->isEnabled());  // box 2 was not saved
}

// A picture saved is marked "已保存" at once, and again in a later run, where its menu opens the
// folder it went to; the other boxes are not marked.
TEST_F(PictureActionsTest, SavedPicturesAreMarkedInLaterRuns) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  const std::string record = home.path() + "/state/saved.db";
  saved_ = SavedPictures::Open(record);
  ASSERT_TRUE(saved_);
  Start();
  EXPECT_FALSE(Box(4)->saved());
  Choose(OpenMenu(4)["保存到桌面"]);
  ASSERT_TRUE(WaitUntil([&] { return Box(4)->saved(); }));
  EXPECT_FALSE(Box(2)->saved());

  TearDown();  // the program closed; it starts again on the same record
  opened_.clear();
  saved_ = SavedPictures::Open(record);
  Start();
  ASSERT_TRUE(WaitUntil([&] { return Box(4)->saved(); }));
  EXPECT_TRUE(Box(4)->accessibleDescription().contains(QString::fromUtf8("已保存")));
  EXPECT_FALSE(Box(2)->saved());
  std::map<std::string, QAction*> entries = OpenMenu(4);
  ASSERT_TRUE(entries["打开所在文件夹"]->isEnabled());
  Choose(entries["打开所在文件夹"]);
  EXPECT_EQ(opened_, std::vector<std::string>{home.path() + "/Desktop"});
  // A press still saves a new copy.
  Choose(OpenMenu(4)["保存到桌面"]);
  ASSERT_TRUE(WaitUntil([&] {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.path() + "/Desktop")) {
      files += e.path().filename().string().front() != '.';
    }
    return files == 2;
  }));

  // The site changed the picture: after F5 the box shows other bytes, which were never saved.
  const std::string changed = testing::EncodePng(300, 201);
  site_.Put("/pics/a-3.png", changed);
  engine_->ReloadAlbum();
  ASSERT_TRUE(WaitUntil([&] { return Box(4)->bytes() && Box(4)->bytes()->view() == changed; }));
  EXPECT_FALSE(Box(4)->saved());
  EXPECT_FALSE(OpenMenu(4)["打开所在文件夹"]->isEnabled());
}

// Large pictures, as cameras and screenshots make them: both formats are shown under the same
// cap, and what is shown can be copied whole.
TEST_F(PictureActionsTest, LargeJpegAndPngAreShownAndCopiedWhole) {
  jpeg_ = testing::EncodeJpeg(6000, 4000, 3);
  png_ = testing::EncodePng(5000, 4000);
  Start();
  for (const auto& [box, size] : {std::pair{2, QSize(6000, 4000)}, {4, QSize(5000, 4000)}}) {
    SCOPED_TRACE(box);
    const BoxContent& shown = Box(box)->content();
    ASSERT_EQ(shown.state, BoxState::kPicture);
    ASSERT_TRUE(shown.picture && !shown.picture->empty());
    QGuiApplication::clipboard()->clear();
    Choose(OpenMenu(box)["复制图片"]);
    ASSERT_TRUE(WaitUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }))
        << Label("标签1")->text().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), size);
    EXPECT_EQ(Label("标签1")->text(), QString::fromUtf8("已复制图片"));
  }
}

// A picture that moves is copied as the frame on screen, whole: frame k of EncodeAnimatedGif(40,
// 10, 4, …) has its red band in the k-th quarter.
TEST_F(PictureActionsTest, MovingPictureIsCopiedAsTheFrameOnScreen) {
  png_ = EncodeAnimatedGif(40, 10, 4, 10);
  Start();
  ASSERT_TRUE(WaitUntil([&] { return Box(4)->ShownFrame().value_or(0) > 0; }));
  QAction* copy = OpenMenu(4)["复制图片"];
  QGuiApplication::clipboard()->clear();
  const int shown = *Box(4)->ShownFrame();
  Choose(copy);
  ASSERT_TRUE(WaitUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }));
  const QImage copied =
      QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGBA8888);
  ASSERT_EQ(copied.size(), QSize(40, 10));
  int band = -1;
  for (int x = 0; x < copied.width() && band < 0; ++x) {
    const QColor c = copied.pixelColor(x, 0);
    if (c.red() > 200 && c.green() < 60) band = x * 4 / copied.width();
  }
  EXPECT_EQ(band, shown);
  EXPECT_EQ(Label("标签1")->text(), QString::fromUtf8("已复制图片 (当前一帧)"));
}

// "另存为…" suggests album, box and the real extension; it writes a new file, and replaces one
// only when the dialog answered with an existing file (its question about replacing was said yes
// to).
TEST_F(PictureActionsTest, SaveAsWritesWhereTheDialogSays) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  GalleryWindow& window = Start();
  const std::string chosen = home.path() + "/chosen.png";
  std::vector<std::string> suggested;
  window.SetSavePathAsker([&](const QString& s) {
    suggested.push_back(s.toStdString());
    return QString::fromStdString(chosen);
  });
  Choose(OpenMenu(4)["另存为…"]);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(chosen); }));
  EXPECT_EQ(suggested, std::vector<std::string>{home.path() + "/a-03.png"});  // no desktop yet
  EXPECT_EQ(testing::ReadFile(chosen), png_);
  ASSERT_TRUE(WaitUntil([&] { return Label("标签1")->accessibleName() == "已保存\nchosen.png"; }));

  Choose(OpenMenu(2)["另存为…"]);  // over the PNG, which the dialog confirmed
  ASSERT_TRUE(WaitUntil([&] { return testing::ReadFile(chosen) == jpeg_; }));
  EXPECT_EQ(suggested.back(), home.path() + "/a-01.jpg");  // in the folder used last
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home.path())) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"chosen.png"});           // no temporary file left
  window.SetSavePathAsker([](const QString&) { return QString(); });  // cancelled
  Choose(OpenMenu(4)["另存为…"]);
  EXPECT_EQ(testing::ReadFile(chosen), jpeg_);
}

// The real "另存为…" is Qt's own dialog, whatever the desktop's theme offers, so that it speaks the
// window's language and keeps its state where the program says.
TEST_F(PictureActionsTest, SaveAsIsQtsOwnDialog) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  Start();
  std::optional<bool> qtsOwn;
  QStringList filters;
  QString filter;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      qtsOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
      filters = dialog->nameFilters();
      filter = dialog->selectedNameFilter();
      dialog->reject();
    }
  });
  poll.start(10);
  Choose(OpenMenu(4)["另存为…"]);
  ASSERT_TRUE(WaitUntil([&] { return qtsOwn.has_value(); }));
  EXPECT_TRUE(*qtsOwn);
  // Every picture format is offered; the one chosen is the picture's own.
  for (const char* format : {"JPEG (*.jpg *.jpeg)", "PNG (*.png)", "GIF (*.gif)", "WebP (*.webp)",
                             "AVIF (*.avif)", "BMP (*.bmp)", "所有文件 (*)"}) {
    EXPECT_TRUE(filters.contains(QString::fromUtf8(format))) << format;
  }
  EXPECT_EQ(filter, QStringLiteral("PNG (*.png)"));
}

// A picture dragged out of a box is a file named as "另存为…" would name it, with its bytes.
TEST_F(PictureActionsTest, DraggedPictureIsNamedAsSaveAsSuggests) {
  testing::ScopedTempDir runtime;
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  testing::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
  GalleryWindow& window = Start();
  for (const auto& [box, name, bytes] :
       {std::tuple{2, "a-01.jpg", &jpeg_}, std::tuple{4, "a-03.png", &png_}}) {
    SCOPED_TRACE(name);
    std::unique_ptr<QMimeData> data = window.DragData(NumberedBox(box), Box(box)->image());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].fileName(), QString::fromUtf8(name));
    EXPECT_EQ(testing::ReadFile(testing::PathBytes(data->urls()[0])), *bytes);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()), Box(box)->image());
  }
  EXPECT_EQ(window.DragData(NumberedBox(3), QImage()), nullptr);  // failed: nothing to drag
}

// The label's message stays while the pointer is over it.
TEST_F(PictureActionsTest, SavedMessageStaysUnderThePointer) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  Start();
  QLabel* label = Label("标签1");
  auto* restore = window_->findChild<QTimer*>(QStringLiteral("labelRestore"));
  ASSERT_NE(restore, nullptr);
  QTest::mouseClick(Box(2), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return label->text().contains("<a href"); }));
  EXPECT_TRUE(restore->isActive());
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(label, &enter);
  EXPECT_FALSE(restore->isActive());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(label, &leave);
  EXPECT_TRUE(restore->isActive());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return label->text() == QString::fromUtf8("单击图片下载"); }, 20000));
  EXPECT_EQ(label->accessibleName(), QString());
}

// Assistive technology sees buttons named by number, told what they show and what a press does,
// with a press action that saves; and every control has a name and a description.
TEST_F(PictureActionsTest, ControlsAreNamedAndDescribed) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  GalleryWindow& window = Start();
  struct Case {
    int box;
    const char* name;
    const char* description;
  } cases[] = {
      {2, "图片 1/17", "图片。"}, {3, "图片 2/17", "未能载入: "}, {5, "图片 4/17", "空。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Box(c.box));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::Button);
    EXPECT_EQ(box->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_TRUE(box->text(QAccessible::Description).startsWith(QString::fromUtf8(c.description)))
        << box->text(QAccessible::Description).toStdString();
  }
  for (const char* name : {"组合框1", "按钮1", "按钮2", "标签1", "标签2"}) {
    SCOPED_TRACE(name);
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(QString::fromUtf8(name)));
    EXPECT_FALSE(control->text(QAccessible::Name).isEmpty());
    EXPECT_FALSE(control->text(QAccessible::Description).isEmpty());
  }
  QAccessibleActionInterface* actions =
      QAccessible::queryAccessibleInterface(Box(2))->actionInterface();
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(WaitUntil([&] {
    return Label("标签1")->accessibleName().startsWith(QString::fromUtf8("已存到桌面"));
  }));
}

// "保存整个相册" and Ctrl+Shift+S: every picture of the album on screen into a folder of its own,
// the progress on the status line, Esc to stop, and the end in the label; a second save adds only
// what is missing.
TEST_F(PictureActionsTest, WholeAlbumIsSavedIntoAFolderOfItsOwn) {
  testing::ScopedTempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path());
  testing::ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  GalleryWindow& window = Start();
  const std::string folder = home.path() + "/Desktop/a/";
  auto labelSays = [&](const char* start) {
    return WaitUntil(
        [&] { return Label("标签1")->accessibleName().startsWith(QString::fromUtf8(start)); });
  };
  // Box 3's picture is missing on the site: named, while the others are saved.
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(labelSays("相册 a: 已保存 2 张, 1 张未能保存"));
  EXPECT_TRUE(
      Label("标签1")->toolTip().contains(QString::fromStdString(site_.PictureUrl("a-2.jpg"))));
  EXPECT_EQ(testing::ReadFile(folder + "a-02.jpg"), jpeg_);
  EXPECT_EQ(testing::ReadFile(folder + "a-04.png"), png_);

  // A slow picture: the status line counts, and Esc stops the save.
  site_.SetPictureDelay(1000);
  Choose(OpenMenu(2)["保存整个相册"]);
  ASSERT_TRUE(
      WaitUntil([&] { return Label("标签2")->text() == QString::fromUtf8("保存相册 a: 2/3"); }));
  // The closed menu handed the activation back to nobody, offscreen.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  ASSERT_TRUE(labelSays("已停止保存相册 a"));
  EXPECT_FALSE(std::filesystem::exists(folder + "a-03.jpg"));

  site_.SetPictureDelay(0);
  const std::string late = testing::EncodeJpeg(100, 100, 1);
  site_.Put("/pics/a-2.jpg", late);
  Choose(OpenMenu(2)["保存整个相册"]);
  ASSERT_TRUE(labelSays("已保存相册 a: 1 张图片 (2 张已保存过)"));
  EXPECT_EQ(testing::ReadFile(folder + "a-03.jpg"), late);
}

}  // namespace
}  // namespace gallery
