// One picture box on Qt's offscreen platform: a click saves when the button comes up and a press
// that moves drags instead; a box whose bytes show no picture says why; and what a picture
// dragged out carries.

#include "app/window/picture_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <filesystem>

#include "app/window/drag_files.h"
#include "tests/app/window/window_test_support.h"
#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

using testing::PictureContent;

std::shared_ptr<const DecodedPicture> Decoded(int width, int height) {
  auto picture = std::make_shared<DecodedPicture>();
  picture->width = width;
  picture->height = height;
  picture->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0x80);
  return picture;
}

std::shared_ptr<const DecodedPicture> Fault(PictureFault fault) {
  auto picture = std::make_shared<DecodedPicture>();
  picture->fault = fault;
  return picture;
}

class PictureBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureOffscreenApplication(); }

  void SetUp() override {
    window_.resize(300, 200);
    box_.setGeometry(10, 10, 184, 144);
    window_.show();
    QObject::connect(&box_, &PictureBox::Pressed, [this] { ++saves_; });
    QObject::connect(&box_, &PictureBox::DragOutRequested, [this] { ++drags_; });
  }

  QWidget window_;
  PictureBox box_{kAllBoxes.front(), &window_};
  int saves_ = 0;
  int drags_ = 0;
};

// The mouse as the window system sends it: a press and a release; a double-click is a press, a
// release, a double-click event in place of the second press and a release.
TEST_F(PictureBoxTest, ClickSavesOnReleaseAndAPressThatMovesDragsInstead) {
  const QPoint at(90, 70);
  const int near = QApplication::startDragDistance() - 1;
  const int far = QApplication::startDragDistance() + 1;
  struct Case {
    const char* name;
    bool decodable;
    std::vector<QPoint> moves;  // with the button down, before the release
    bool doubleClick;
    int saves;
    int drags;
  } cases[] = {
      {"click", true, {}, false, 1, 0},
      {"click with a tremble", true, {at + QPoint(near, 0)}, false, 1, 0},
      {"press, move, release", true, {at + QPoint(far, 0), at}, false, 0, 1},
      {"double-click", true, {}, true, 1, 0},
      {"undecodable: click", false, {}, false, 1, 0},
      {"undecodable: press, move, release", false, {at + QPoint(0, far)}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxContent content = PictureContent("bytes");
    content.picture = c.decodable ? Decoded(40, 30) : Fault(PictureFault::kFormat);
    box_.SetContent(content, 1.0);
    saves_ = drags_ = 0;
    QTest::mousePress(&box_, Qt::LeftButton, {}, at);
    EXPECT_EQ(saves_, 0);  // nothing yet: the press may still become a drag
    for (const QPoint& move : c.moves) QTest::mouseMove(&box_, move);
    QTest::mouseRelease(&box_, Qt::LeftButton, {}, at);
    if (c.doubleClick) {
      QTest::mouseDClick(&box_, Qt::LeftButton, {}, at);
      QTest::mouseRelease(&box_, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(saves_, c.saves);
    EXPECT_EQ(drags_, c.drags);
  }
  // Ctrl+S saves at once.
  QTest::keyClick(&box_, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves_, 1);
}

// Bytes that show no picture keep the visible mark; the tool tip and screen readers say why.
TEST_F(PictureBoxTest, BoxThatCannotShowItsPictureSaysWhy) {
  struct Case {
    PictureFault fault;
    const char* why;
  } cases[] = {
      {PictureFault::kNoPicture, "不是图片"},
      {PictureFault::kFormat, "不支持的图片格式"},
      {PictureFault::kTooLarge, "图片太大, 无法显示"},
      {PictureFault::kDamaged, "图片数据不完整或已损坏"},
  };
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&box_);
  ASSERT_NE(reader, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BoxContent content = PictureContent("bytes");
    content.picture = Fault(c.fault);
    box_.SetContent(content, 1.0);
    EXPECT_EQ(box_.toolTip(), QString::fromUtf8("无法显示: ") + QString::fromUtf8(c.why));
    EXPECT_TRUE(reader->text(QAccessible::Description)
                    .startsWith(QString::fromUtf8("无法显示: ") + QString::fromUtf8(c.why)))
        << reader->text(QAccessible::Description).toStdString();
  }
  BoxContent shown = PictureContent("bytes");
  shown.picture = Decoded(40, 30);
  box_.SetContent(shown, 1.0);
  EXPECT_EQ(box_.toolTip(), QString());
  EXPECT_TRUE(reader->text(QAccessible::Description).startsWith(QString::fromUtf8("图片。")));
}

// A drop target gets a file holding the picture's exact bytes under its name, in a folder only
// the user may enter, that lasts while the program runs; and the pixels on screen.
TEST(DragFilesTest, DraggedPictureIsAFileOfItsExactBytes) {
  testing::EnsureOffscreenApplication();
  testing::ScopedTempDir runtime;
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  testing::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
  const auto bytes = HeldData::InMemory(std::string("\x89PNG\r\n\x1a\n\0rest", 13));
  QImage shown(20, 10, QImage::Format_RGBA8888);
  shown.fill(Qt::blue);
  DragFiles files;
  std::unique_ptr<QMimeData> data =
      PictureDragData(files, bytes, QString::fromUtf8("相册-03.png"), shown);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->urls().size(), 1);
  const QUrl url = data->urls().constFirst();
  ASSERT_TRUE(url.isLocalFile());
  const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
  EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), QString::fromUtf8("相册-03.png"));
  EXPECT_EQ(testing::ReadFile(path), bytes->view());
  EXPECT_EQ(path.rfind(runtime.path() + "/", 0), 0u) << path;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path().parent_path();
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()), shown);
  // Nothing but the file in its folder: no temporary file left from writing it.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                    std::filesystem::directory_iterator()),
      1);

  // The same picture again is the same file; another of the same name is a file of its own.
  EXPECT_EQ(PictureDragData(files, bytes, QString::fromUtf8("相册-03.png"), shown)->urls(),
            data->urls());
  const auto other = HeldData::InMemory(std::string("GIF89a other"));
  const QUrl otherUrl =
      PictureDragData(files, other, QString::fromUtf8("相册-03.png"), shown)->urls().constFirst();
  EXPECT_NE(otherUrl, url);
  EXPECT_EQ(testing::ReadFile(path), bytes->view());
  EXPECT_EQ(testing::ReadFile(QFile::encodeName(otherUrl.toLocalFile()).toStdString()),
            other->view());
  files.Remove();  // as the window does when it closes
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace gallery
