// The window on screens of any size and in any theme: it grows and shrinks with every control in
// proportion, pictures stay sharp when it grows and are scaled down smoothly when it is small,
// and text stays readable in a light or a dark palette. Real widgets on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/engine/album_engine.h"
#include "app/window/gallery_window.h"
#include "app/window/picture_box.h"
#include "tests/app/engine/test_site.h"
#include "tests/app/window/offscreen_app.h"
#include "text/gbk_literal.h"
#include "tools/picture_encode.h"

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
  return {BoxState::kPicture, HeldData::InMemory(std::string("bytes")), picture, {}, {}};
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

// WCAG's relative luminance of a colour and the contrast ratio of two (1 … 21).
double Luminance(QRgb c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well what a widget shows stands out: the highest contrast between a pixel of `with` (the
// widget showing its text or mark) and the same pixel of `without` (the same widget without it),
// over the pixels that differ. 1 when none differs.
double ShownContrast(const QImage& with, const QImage& without) {
  double best = 1;
  for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
    for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
      if (with.pixel(x, y) != without.pixel(x, y)) {
        best = std::max(best, Contrast(with.pixel(x, y), without.pixel(x, y)));
      }
    }
  }
  return best;
}

// A dark palette as a desktop's dark theme gives it: light text on dark grounds, every role set.
QPalette DarkPalette() {
  QPalette p;
  const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
  for (const auto& [role, colour] : {std::pair{QPalette::Window, window},
                                     {QPalette::WindowText, text},
                                     {QPalette::Base, base},
                                     {QPalette::AlternateBase, window},
                                     {QPalette::Text, text},
                                     {QPalette::Button, window},
                                     {QPalette::ButtonText, text},
                                     {QPalette::ToolTipBase, base},
                                     {QPalette::ToolTipText, text},
                                     {QPalette::PlaceholderText, QColor(160, 160, 160)},
                                     {QPalette::Light, QColor(75, 75, 80)},
                                     {QPalette::Midlight, QColor(60, 60, 64)},
                                     {QPalette::Mid, QColor(100, 100, 105)},
                                     {QPalette::Dark, QColor(20, 20, 22)},
                                     {QPalette::Shadow, QColor(0, 0, 0)},
                                     {QPalette::Highlight, QColor(42, 130, 218)},
                                     {QPalette::HighlightedText, text},
                                     {QPalette::BrightText, QColor(255, 80, 80)}}) {
    p.setColor(role, colour);
  }
  return p;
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
  // The desktop's text size at the design size; the window's never goes below the smallest
  // readable one, so only above that does it scale with the window.
  const double designFont = QApplication::font().pointSizeF();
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

// At the smallest size the window's text is no smaller than the desktop's smallest readable
// font, and every control holds its text whole, none of them over a picture box.
TEST_F(WindowScreenTest, TextReadableAndWholeAtTheSmallestSize) {
  GalleryWindow window;
  window.AddComboItem("1004");
  window.SetCurrentItem(0);
  window.SetStatus(GbkLiteral("相册 1004  9/17"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.resize(window.minimumSize());
  ASSERT_EQ(window.size(), QSize(563, 388));
  // The desktop's small font, or its normal one where that is smaller (Qt's fallback for a
  // desktop that names no small font is larger than the usual normal size).
  const QFont smallest = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
  const double least =
      std::min(smallest.pointSizeF() > 0 ? smallest.pointSizeF() * window.logicalDpiY() / 72.0
                                         : double(smallest.pixelSize()),
               double(QFontInfo(QApplication::font(&window)).pixelSize()));
  // Every text control whole, readable, inside the window and clear of the others.
  auto checkTexts = [&] {
    std::vector<QWidget*> texts;
    for (const char* name : {"组合框1", "按钮1", "按钮2", "标签1", "标签2"}) {
      QWidget* control = window.findChild<QWidget*>(QString::fromUtf8(name));
      ASSERT_NE(control, nullptr) << name;
      SCOPED_TRACE(name);
      texts.push_back(control);
      EXPECT_GE(QFontInfo(control->font()).pixelSize(), std::floor(least));
      const QFontMetrics metrics(control->font());
      EXPECT_LE(metrics.height(), control->height());
      for (PictureBox* box : window.findChildren<PictureBox*>()) {
        EXPECT_FALSE(box->geometry().intersects(control->geometry()));
      }
    }
    for (auto* button : window.findChildren<QPushButton*>()) {
      EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width());
    }
    for (const char* name : {"标签1", "标签2"}) {
      auto* label = window.findChild<QLabel*>(QString::fromUtf8(name));
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
      } else {
        EXPECT_LE(label->sizeHint().width(), label->width()) << name;
      }
    }
    auto* combo = window.findChild<QComboBox*>("组合框1");
    EXPECT_LE(QFontMetrics(combo->font()).horizontalAdvance(combo->currentText()), combo->width());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(window.rect().contains(texts[i]->geometry())) << i;
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        EXPECT_FALSE(texts[i]->geometry().intersects(texts[j]->geometry())) << i << " " << j;
      }
    }
  };
  checkTexts();
  // A long message in the label, as a whole album's save leaves it, wraps to stay whole.
  window.findChild<QLabel*>("标签1")->setText(
      QString::fromUtf8("已保存相册 10001: 15 张图片 (2 张已保存过)"));
  window.resize(700, 480);
  window.resize(window.minimumSize());
  checkTexts();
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

// The window follows the desktop's palette, light or dark, also when it changes while the window
// is open: no control keeps a ground of its own under text of the palette's, or the other way
// round, and the picture boxes' marks are drawn in the palette's colours.
TEST_F(WindowScreenTest, TextAndMarksReadableInLightAndDarkPalettes) {
  const QString style = QApplication::style()->name();
  const QPalette desktop = QApplication::palette();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  GalleryWindow window;
  window.AddComboItem("1004");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* combo = window.findChild<QComboBox*>("组合框1");
  auto* label = window.findChild<QLabel*>("标签1");
  auto* next = window.findChild<QPushButton*>("按钮2");
  auto* box = window.findChild<PictureBox*>("图片框2");
  // Each item shows something, then shows it no more, grabbing the widget both times.
  struct Item {
    const char* name;
    QWidget* widget;
    std::function<void()> show;
    std::function<void()> hide;
    double least;  // 4.5 is WCAG's level for text; a placeholder may be fainter
  } items[] = {
      {"drop-down", combo, [&] { window.SetCurrentItem(0); }, [&] { window.SetCurrentItem(-1); },
       4.5},
      {"label", label, [&] { label->setText(QString::fromUtf8("单击图片下载")); },
       [&] { label->setText(QString()); }, 4.5},
      {"status line", window.findChild<QLabel*>("标签2"),
       [&] { window.SetStatus(Text("1004 9/17")); }, [&] { window.SetStatus(Text()); }, 4.5},
      {"button", next, [&] { next->setText(QString::fromUtf8("下一页")); },
       [&] { next->setText(QString()); }, 4.5},
      {"failed mark", box,
       [&] {
         window.SetPicture(2, {BoxState::kFailed, {}, {}, Text("x"), {}});
       },
       [&] { window.SetPicture(2, {}); }, 4.5},
      {"loading mark", box,
       [&] {
         window.SetPicture(2, {BoxState::kLoading, {}, {}, {}, {}});
       },
       [&] { window.SetPicture(2, {}); }, 3},
  };
  for (const auto& [name, palette] : {std::pair{"light", QApplication::style()->standardPalette()},
                                      {"dark", DarkPalette()},
                                      {"light again", QApplication::style()->standardPalette()}}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    for (const Item& item : items) {
      SCOPED_TRACE(std::string(name) + ", " + item.name);
      item.hide();
      const QImage without = item.widget->grab().toImage();
      item.show();
      const QImage with = item.widget->grab().toImage();
      EXPECT_GE(ShownContrast(with, without), item.least);
      // The ground under it is the palette's own: dark in the dark palette, light otherwise.
      const bool darkGround = Luminance(without.pixel(without.width() / 2, 1)) < 0.2;
      EXPECT_EQ(darkGround, std::string(name) == "dark");
    }
  }
  QApplication::setPalette(desktop);
  QApplication::setStyle(style);
}

// A JPEG stored on its side with EXIF orientation 6 (as a phone stores a photo taken upright) is
// shown upright, while a press saves the bytes exactly as the site sent them.
TEST_F(WindowScreenTest, JpegShownUprightByItsExifOrientationAndSavedAsSent) {
  // 64 × 32, red on the left half and blue on the right: upright it is 32 × 64, red on top.
  std::vector<unsigned char> pixels(64 * 32 * 3, 0);
  for (int i = 0; i < 64 * 32; ++i) pixels[i * 3 + ((i % 64) < 32 ? 0 : 2)] = 255;
  const std::string stored = EncodeJpeg(pixels, 64, 32, 3, 95);
  const std::string exif(
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "II*\0\x08\0\0\0"
      "\x01\0"
      "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
      "\0\0\0\0",
      36);
  const std::string sent = stored.substr(0, 2) + exif + stored.substr(2);
  testing::TestSite site;
  site.Put("/gexingqqziyuan/touxiang/", testing::TestSite::ListPage({"a"}));
  site.PutAlbum("a", 2);  // box n shows source n: source 2 is box 2's
  site.Put("/pics/a-2.jpg", sent);
  GalleryWindow window;
  EngineSettings settings;
  settings.site = site.Site();
  settings.prefetch = false;
  BackgroundWork work([&window](std::function<void()> fn) { window.Post(std::move(fn)); });
  AlbumEngine engine(window, settings, work);
  window.Attach(engine, work);
  engine.HandleWindowCreated();
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.GetPicture(2) == Bytes(sent); }, 10000));
  auto* box = window.findChild<PictureBox*>("图片框2");
  const QImage shown = box->grab().toImage();
  EXPECT_EQ(PaintedArea(shown).size(), QSize(32, 64));
  const QPoint centre = PaintedArea(shown).center();
  EXPECT_GT(qRed(shown.pixel(centre.x(), centre.y() - 16)), 200);   // red on top
  EXPECT_GT(qBlue(shown.pixel(centre.x(), centre.y() + 16)), 200);  // blue below
}

}  // namespace
}  // namespace gallery
