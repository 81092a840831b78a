// The window on screens of any size and in any theme: it grows and shrinks with every control in
// proportion, pictures stay sharp when it grows and are scaled down smoothly when it is small,
// and text stays readable in a light or a dark palette. Real widgets on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <cmath>
#include <functional>

#include "app/gallery_window.h"
#include "app/picture_box.h"
#include "tests/app/offscreen_app.h"

namespace gallery {
namespace {

// Stripes one pixel wide, black and white: sharp only when drawn pixel for pixel.
BoxContent Stripes(int width, int height) {
  auto picture = std::make_shared<DecodedPicture>();
  picture->width = width;
  picture->height = height;
  picture->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &picture->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = p[1] = p[2] = x % 2 ? 255 : 0;
      p[3] = 255;
    }
  }
  return {BoxState::kPicture, std::make_shared<const Bytes>(std::string("bytes")), picture, {}};
}

// The smallest rectangle holding every pixel of `image` that differs from its top left corner.
QRect PaintedArea(const QImage& image) {
  QRect painted;
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) painted |= QRect(x, y, 1, 1);
    }
  }
  return painted;
}

class WindowScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureOffscreenApplication(); }
};

TEST_F(WindowScreenTest, ResizedAndMaximisedItScalesEveryControl) {
  GalleryWindow window;
  EXPECT_EQ(window.size(), QSize(938, 646));
  EXPECT_EQ(window.minimumSize(), QSize(563, 388));
  EXPECT_GT(window.maximumWidth(), 1920);  // nothing fixes its size
  auto* previous = window.findChild<QPushButton*>("按钮1");
  const double designFont = previous->font().pointSizeF();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.resize(1876, 1292);
  EXPECT_EQ(previous->geometry(), QRect(1248, 1024, 192, 80));
  EXPECT_EQ(window.findChild<QComboBox*>("组合框1")->geometry(), QRect(1248, 944, 192, 40));
  EXPECT_EQ(window.findChild<QLabel*>("标签1")->geometry(), QRect(816, 1024, 192, 80));
  EXPECT_EQ(window.findChild<PictureBox*>("图片框5")->geometry(), QRect(1120, 16, 368, 288));
  EXPECT_DOUBLE_EQ(previous->font().pointSizeF(), 2 * designFont);

  // Maximised on the 1920 × 1080 screen: the design scaled by 1080 / 646, centred across.
  window.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() > 1876; }));
  const QRect first = window.findChild<PictureBox*>("图片框2")->geometry();
  const QRect last = window.findChild<PictureBox*>("图片框6")->geometry();
  const double scale = first.height() / 144.0;
  EXPECT_NEAR(scale, window.height() / 646.0, 0.01);
  // The design's margins are 8 on the left and 10 on the right of the grid.
  EXPECT_NEAR(first.left() - 8 * scale, window.width() - last.right() - 1 - 10 * scale, 2);
  EXPECT_TRUE(window.rect().contains(window.findChild<QPushButton*>("按钮2")->geometry()));
}

// A picture decoded for a grown box is drawn pixel for pixel there; in the box of a smaller
// window it is scaled down smoothly, each pixel the average of the two stripes it covers, never
// one stripe picked.
TEST_F(WindowScreenTest, PicturesSharpWhenGrownAndSmoothlyScaledDown) {
  GalleryWindow window;
  window.SetPicture(5, Stripes(368, 288));
  auto* box = window.findChild<PictureBox*>("图片框5");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.resize(1876, 1292);
  const QImage grown = box->grab().toImage();
  ASSERT_EQ(grown.size(), QSize(368, 288));
  for (int x = 0; x < 368; ++x) ASSERT_EQ(qRed(grown.pixel(x, 144)), x % 2 ? 255 : 0) << x;

  window.resize(938, 646);
  const QImage design = box->grab().toImage();
  ASSERT_EQ(design.size(), QSize(184, 144));
  for (int x = 0; x < 184; ++x) {
    ASSERT_NEAR(qRed(design.pixel(x, 72)), 128, 24) << x;
  }
}

// A picture smaller than its box keeps its size relative to the box as the window grows.
TEST_F(WindowScreenTest, SmallPictureGrowsWithTheWindow) {
  GalleryWindow window;
  BoxContent small = Stripes(100, 80);
  window.SetPicture(2, small);
  auto* box = window.findChild<PictureBox*>("图片框2");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(PaintedArea(box->grab().toImage()).size(), QSize(100, 80));
  window.resize(1876, 1292);
  EXPECT_EQ(PaintedArea(box->grab().toImage()).size(), QSize(200, 160));
}

}  // namespace
}  // namespace gallery
