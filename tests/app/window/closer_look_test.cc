// The closer look alone on Qt's offscreen platform, with decodes that answer when the test says:
// a small picture at its own size on an opaque backdrop, zooming by keys and wheel with a
// full-size decode when the pixels held run out, and the arrows and the mouse moving a zoomed
// picture where they step and drag out a fitted one.

#include "app/window/closer_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <map>

#include "tests/app/window/window_test_support.h"

namespace gallery {
namespace {

using testing::PictureContent;

BoxNumber NumberedBox(int number) { return *BoxNumber::From(number); }

// A picture of one colour; alpha 0 makes it wholly transparent.
std::shared_ptr<const DecodedPicture> Picture(int width, int height, std::uint8_t alpha = 0xFF) {
  auto picture = std::make_shared<DecodedPicture>();
  picture->width = width;
  picture->height = height;
  picture->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < picture->rgba.size(); i += 4) {
    picture->rgba[i] = 0xFF, picture->rgba[i + 3] = alpha;
  }
  return picture;
}

class CloserLookZoomTest : public ::testing::Test {
 protected:
  struct Request {
    int width;
    int height;
    std::function<void(std::shared_ptr<const DecodedPicture>)> done;
  };

  static void SetUpTestSuite() { testing::EnsureOffscreenApplication(); }

  void SetUp() override {
    window_.resize(600, 400);
    window_.setStyleSheet(QStringLiteral("background: #00ff00"));
    window_.show();
    QObject::connect(&look_, &CloserLook::DragOutRequested, [this] { ++drags_; });
  }

  // Box n holds a picture whose box image is w × h.
  void Put(int n, int width, int height) {
    BoxContent content = PictureContent("bytes " + std::to_string(n));
    content.picture = Picture(width, height);
    boxes_[n] = content;
  }

  // Opens box n and answers its decode for the window with a width × height picture.
  void OpenDecoded(int n, int width, int height, std::uint8_t alpha = 0xFF) {
    ASSERT_TRUE(look_.Open(NumberedBox(n)));
    ASSERT_FALSE(requests_.empty());
    requests_.back().done(Picture(width, height, alpha));
    ASSERT_TRUE(look_.ShowsFullPicture());
  }

  QWidget window_;
  std::map<int, BoxContent> boxes_;
  std::vector<Request> requests_;
  int drags_ = 0;
  CloserLook look_{&window_,
                   [this](BoxNumber box) {
                     return boxes_.count(box.number()) ? boxes_[box.number()] : BoxContent();
                   },
                   [this](auto, int width, int height, auto done) {
                     requests_.push_back({width, height, done});
                   }};
};

// A picture smaller than the window, and transparent, as a browser shows it at 100%: its own
// size, on a checkerboard instead of the window behind.
TEST_F(CloserLookZoomTest, SmallPictureKeepsItsSizeOnAnOpaqueBackdrop) {
  Put(2, 40, 20);
  OpenDecoded(2, 40, 20, 0);
  EXPECT_TRUE(look_.fitted());
  EXPECT_DOUBLE_EQ(look_.zoom(), 1.0);
  EXPECT_EQ(look_.PictureRect().size(), QSizeF(40, 20));
  const QImage screen = look_.grab().toImage();
  for (const QPoint at : {look_.PictureRect().topLeft().toPoint() + QPoint(1, 1),
                          look_.PictureRect().center().toPoint()}) {
    const QColor seen = screen.pixelColor(at);
    EXPECT_EQ(seen.red(), seen.green()) << at.x() << "," << at.y();  // a grey, no green
    EXPECT_EQ(seen.red(), seen.blue());
    EXPECT_GT(seen.red(), 0x40);
  }
  // + zooms; the pixels held are all the picture has, so nothing more is decoded.
  QTest::keyClick(&look_, Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(look_.zoom(), 1.25);
  EXPECT_EQ(requests_.size(), 1u);
}

// A large picture: decoded to fit the window, then whole once zoomed in past that; the wheel
// zooms around the pointer; 1 shows the picture's own size, 0 fits it again.
TEST_F(CloserLookZoomTest, ZoomingInDecodesTheWholePicture) {
  Put(2, 200, 100);
  ASSERT_TRUE(look_.Open(NumberedBox(2)));
  const Request fit = requests_.back();
  ASSERT_GT(fit.width, 0);
  fit.done(Picture(fit.width, fit.width / 2));  // fills the width: the picture may be larger
  const double fitted = look_.zoom();
  EXPECT_TRUE(look_.fitted());
  EXPECT_EQ(look_.PictureRect().width(), fit.width);

  QTest::keyClick(&look_, Qt::Key_Equal);
  EXPECT_FALSE(look_.fitted());
  EXPECT_DOUBLE_EQ(look_.zoom(), fitted * 1.25);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_.back().width, 0);  // full size
  EXPECT_EQ(requests_.back().height, 0);
  const QRectF before = look_.PictureRect();
  requests_.back().done(Picture(4000, 2000));
  EXPECT_EQ(look_.image().width(), 4000);
  EXPECT_EQ(look_.PictureRect(), before);  // the same on screen, in finer pixels

  // The picture's point under the pointer stays under it.
  const QPointF pointer = before.topLeft() + QPointF(100, 80);
  const QPointF point = (pointer - before.topLeft()) / look_.zoom();
  const double zoom = look_.zoom();
  QWheelEvent wheel(pointer, look_.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&look_, &wheel);
  EXPECT_DOUBLE_EQ(look_.zoom(), zoom * 1.25);
  const QPointF after = look_.PictureRect().topLeft() + point * look_.zoom();
  EXPECT_NEAR(after.x(), pointer.x(), 1.0);
  EXPECT_NEAR(after.y(), pointer.y(), 1.0);

  QTest::keyClick(&look_, Qt::Key_1);
  EXPECT_DOUBLE_EQ(look_.zoom(), 1.0);
  EXPECT_EQ(look_.PictureRect().size(), QSizeF(4000, 2000));
  QTest::keyClick(&look_, Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(look_.zoom(), 0.8);
  QTest::keyClick(&look_, Qt::Key_0);
  EXPECT_TRUE(look_.fitted());
  EXPECT_LE(look_.PictureRect().width(), 600);
  EXPECT_EQ(requests_.size(), 2u);
}

// Zoomed, the arrows and a drag move the picture and a press that moves is no click; fitted,
// Left and Right step and a drag takes the picture out.
TEST_F(CloserLookZoomTest, ArrowsAndDragsMoveAZoomedPictureAndStepAFittedOne) {
  Put(2, 200, 100);
  Put(5, 200, 100);
  OpenDecoded(2, 300, 150);  // at its own size
  const int far = QApplication::startDragDistance() + 10;
  for (int step = 0; step < 8; ++step) QTest::keyClick(&look_, Qt::Key_Plus);
  ASSERT_GT(look_.PictureRect().width(), 2 * look_.width());  // room to move both ways
  ASSERT_FALSE(look_.fitted());
  const QRectF zoomed = look_.PictureRect();
  QTest::keyClick(&look_, Qt::Key_Left);
  EXPECT_EQ(look_.box(), NumberedBox(2));
  EXPECT_GT(look_.PictureRect().x(), zoomed.x());
  QTest::keyClick(&look_, Qt::Key_Right);
  EXPECT_EQ(look_.box(), NumberedBox(2));
  EXPECT_EQ(look_.PictureRect(), zoomed);

  const QPoint at = look_.rect().center();
  QTest::mousePress(&look_, Qt::LeftButton, {}, at);
  QTest::mouseMove(&look_, at + QPoint(far, 0));
  QTest::mouseRelease(&look_, Qt::LeftButton, {}, at + QPoint(far, 0));
  EXPECT_TRUE(look_.isVisible());
  EXPECT_EQ(drags_, 0);
  EXPECT_EQ(look_.PictureRect().x(), zoomed.x() + far);

  QTest::keyClick(&look_, Qt::Key_0);
  QTest::mousePress(&look_, Qt::LeftButton, {}, at);
  QTest::mouseMove(&look_, at + QPoint(far, 0));
  QTest::mouseRelease(&look_, Qt::LeftButton, {}, at + QPoint(far, 0));
  EXPECT_EQ(drags_, 1);
  EXPECT_TRUE(look_.isVisible());
  QTest::keyClick(&look_, Qt::Key_Right);  // over the empty boxes 3 and 4
  EXPECT_EQ(look_.box(), NumberedBox(5));
  QTest::mouseClick(&look_, Qt::LeftButton, {}, at);
  EXPECT_FALSE(look_.isVisible());
}

}  // namespace
}  // namespace gallery
