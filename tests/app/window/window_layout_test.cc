// The window's geometry at any size: the design's own at 938 × 646, scaled and centred elsewhere,
// and where the window opens on screens of several sizes.

#include "app/window/window_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace gallery {
namespace {

std::vector<QRect> AllControls(const WindowLayout& layout) {
  std::vector<QRect> all(layout.boxes.begin(), layout.boxes.end());
  for (const QRect& r :
       {layout.combo, layout.previous, layout.next, layout.label, layout.status, layout.busy}) {
    all.push_back(r);
  }
  return all;
}

TEST(WindowLayoutTest, ScaledAndCentredFromTheDesign) {
  struct Case {
    const char* name;
    QSize window;
    double scale;
    int box;
    QRect boxWant;
    QRect previousWant;
  } cases[] = {
      {"design size", {938, 646}, 1, 2, {8, 8, 176, 144}, {624, 512, 96, 40}},
      {"design size, wide column", {938, 646}, 1, 15, {560, 312, 184, 144}, {624, 512, 96, 40}},
      {"design size, last box", {938, 646}, 1, 18, {192, 464, 176, 144}, {624, 512, 96, 40}},
      {"twice", {1876, 1292}, 2, 5, {1120, 16, 368, 288}, {1248, 1024, 192, 80}},
      // Spare width or height is split evenly on both sides.
      {"wider: centred across", {1876, 646}, 1, 2, {477, 8, 176, 144}, {1093, 512, 96, 40}},
      {"taller: centred down", {938, 1000}, 1, 6, {752, 185, 176, 144}, {624, 689, 96, 40}},
      {"half", {469, 323}, 0.5, 11, {376, 80, 88, 72}, {312, 256, 48, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowLayout layout = LayOutWindow(c.window);
    EXPECT_DOUBLE_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.boxes[*BoxNumber::From(c.box)], c.boxWant);
    EXPECT_EQ(layout.previous, c.previousWant);
  }
  const WindowLayout design = LayOutWindow(kDesignWindowSize);
  EXPECT_EQ(design.combo, QRect(624, 472, 96, 20));
  EXPECT_EQ(design.next, QRect(776, 512, 96, 40));
  EXPECT_EQ(design.label, QRect(408, 512, 96, 40));
  EXPECT_EQ(design.status, QRect(408, 560, 464, 40));
}

// At any size, odd scales included, every control lies inside the window, none overlaps another,
// and the design's 8-pixel gaps between boxes never close.
TEST(WindowLayoutTest, ControlsStayInsideAndApartAtAnySize) {
  for (const QSize window : {QSize(563, 388), QSize(714, 492), QSize(1001, 777), QSize(1920, 1053),
                             QSize(3840, 2100), QSize(700, 1200)}) {
    SCOPED_TRACE(window.width());
    const WindowLayout layout = LayOutWindow(window);
    const std::vector<QRect> all = AllControls(layout);
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(all[i])) << i;
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        EXPECT_FALSE(all[i].intersects(all[j])) << i << " " << j;
      }
    }
    for (int box = kFirstBox; box + 1 <= kLastBox; ++box) {
      if ((box - kFirstBox) % 5 == 4) continue;  // the last of its row
      EXPECT_GE(layout.boxes[*BoxNumber::From(box + 1)].left() -
                    layout.boxes[*BoxNumber::From(box)].right() - 1,
                static_cast<int>(8 * layout.scale))
          << box;
    }
  }
}

// Text scales with the window down to the smallest readable size; a control grows about its
// centre (or down from its top) to hold its text, and stays inside its bounds.
TEST(WindowLayoutTest, TextSizeAndControlsGrownToHoldIt) {
  EXPECT_DOUBLE_EQ(TextPoints(9, 2, 8), 18);
  EXPECT_DOUBLE_EQ(TextPoints(9, 0.6, 8), 8);
  const QRect bounds(0, 0, 100, 100);
  struct Case {
    const char* name;
    QRect rect;
    QSize needed;
    bool fromTop;
    QRect want;
  } cases[] = {
      {"large enough", {10, 10, 20, 10}, {15, 5}, false, {10, 10, 20, 10}},
      {"wider", {10, 10, 20, 10}, {30, 8}, false, {5, 10, 30, 10}},
      {"taller, about the centre", {10, 10, 20, 10}, {0, 20}, false, {10, 5, 20, 20}},
      {"taller, from the top", {10, 10, 20, 10}, {0, 20}, true, {10, 10, 20, 20}},
      {"back inside on the left", {2, 10, 20, 10}, {30, 10}, false, {0, 10, 30, 10}},
      {"back inside at the bottom", {10, 90, 20, 10}, {20, 20}, true, {10, 80, 20, 20}},
      {"no larger than the bounds", {10, 10, 20, 10}, {300, 10}, false, {0, 10, 100, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GrownToHold(c.rect, c.needed, bounds, c.fromTop), c.want);
  }
}

TEST(WindowLayoutTest, OpensAtTheDesignSizeWhereItFitsAndNeverLarger) {
  struct Case {
    const char* name;
    QRect available;
    QRect want;
  } cases[] = {
      {"full HD", {0, 0, 1920, 1080}, {50, 50, 938, 646}},
      {"1024 × 768", {0, 0, 1024, 768}, {50, 50, 938, 646}},
      {"panel on top", {0, 32, 1280, 992}, {50, 82, 938, 646}},
      // QT_SCALE_FACTOR=2 on 1920 × 1080: 960 × 540 logical pixels.
      {"scale 2 on full HD", {0, 0, 960, 540}, {50, 40, 714, 492}},
      {"scale 2, panel at the bottom", {0, 0, 960, 508}, {50, 40, 668, 460}},
      {"second screen on the right", {1920, 0, 800, 600}, {1928, 50, 784, 540}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect opening = OpeningGeometry(c.available);
    EXPECT_EQ(opening, c.want);
    // With a frame around it, title bar above, it still fits.
    const QPoint after = QPoint(kFrameAllowance.width(), kFrameAllowance.height()) - kFrameTopLeft;
    EXPECT_TRUE(c.available.contains(
        opening.adjusted(-kFrameTopLeft.x(), -kFrameTopLeft.y(), after.x(), after.y())));
    EXPECT_LE(MinimumWindowSize(c.available).width(), opening.width());
    EXPECT_LE(MinimumWindowSize(c.available).height(), opening.height());
  }
  EXPECT_EQ(MinimumWindowSize(QRect(0, 0, 1920, 1080)), QSize(563, 388));
}

// Pictures are decoded for the box of a window as large as the screen's free area, in device
// pixels; never for less than the design's box.
TEST(WindowLayoutTest, LargestBoxFollowsTheScreen) {
  struct Case {
    const char* name;
    QRect available;
    double ratio;
    QSize want;
  } cases[] = {
      {"small screen", {0, 0, 800, 600}, 1, {184, 144}},
      {"full HD", {0, 0, 1920, 1080}, 1, {308, 241}},
      {"full HD at scale 2", {0, 0, 960, 540}, 2, {368, 288}},
      {"4K", {0, 0, 3840, 2160}, 1, {616, 482}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LargestBoxPixels(c.available, c.ratio), c.want);
  }
}

}  // namespace
}  // namespace gallery
