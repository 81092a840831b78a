#pragma once

// Where the window's controls go at any window size. The window is drawn at one design size,
// 938 × 646; at any other size every control keeps the design's proportions: the whole design is
// scaled by s = min(width / 938, height / 646) and centred, so the spare width or height is split
// evenly on both sides. Pure geometry: no widget is touched here.

#include <QRect>
#include <QSize>
#include <array>

#include "app/engine/controls.h"

namespace gallery {

inline constexpr QSize kDesignWindowSize(938, 646);
// The design size of a picture box in the wide column (the widest box).
inline constexpr QSize kDesignWideBox(184, 144);
// Below this scale the labels' text would no longer be readable.
inline constexpr double kMinimumScale = 0.6;
// What a window manager's frame (title bar and borders) may take of the screen beside the window
// itself, before the window exists and its real frame can be known.
inline constexpr QSize kFrameAllowance(16, 48);
// The part of that allowance above and left of the window: the title bar and the left border.
// A window manager puts the frame around the window's place, so a window placed closer to the
// screen's edge would have its title bar off the screen.
inline constexpr QPoint kFrameTopLeft(8, 40);
// Where the window opens, from the top left of the screen's free area, when there is room.
inline constexpr QPoint kOpeningOffset(50, 50);

struct WindowLayout {
  double scale = 1;
  PerBox<QRect> boxes;
  QRect combo;     // 组合框1
  QRect previous;  // 按钮1 "上一页"
  QRect next;      // 按钮2 "下一页"
  QRect label;     // 标签1 "单击图片下载"
  QRect status;    // 标签2, the status line under the buttons
  QRect busy;      // the busy bar, left of the drop-down
};

// The scale of the design in a window of that size: min(width / 938, height / 646).
// LayoutScale(QSize(1876, 1400)) is 2.
[[nodiscard]] double LayoutScale(QSize windowSize);

// Every control's rectangle in a window of that size, scaled from the design and centred. At the
// design size it is the design's own geometry. Edges are rounded, not sizes, so neighbours keep
// their gaps. LayOutWindow(QSize(1876, 1292)).previous is QRect(1248, 1024, 192, 80).
[[nodiscard]] WindowLayout LayOutWindow(QSize windowSize);

// The point size of the window's text: the design's scaled with the window, never below the
// desktop's smallest readable size. TextPoints(9, 0.6, 8) is 8.
[[nodiscard]] double TextPoints(double designPoints, double scale, double smallestPoints);

// A control's rectangle grown to hold `needed` (a side already large enough stays as it is), no
// larger than `bounds`: about its centre, or with its top kept when fromTop, and moved back inside
// `bounds` when it grew out.
// GrownToHold(QRect(10, 10, 20, 10), QSize(30, 8), QRect(0, 0, 100, 100), false) is
// QRect(5, 10, 30, 10).
[[nodiscard]] QRect GrownToHold(const QRect& rect, QSize needed, const QRect& bounds, bool fromTop);

// The window's first geometry on a screen whose free area is `available`: the design size at
// kOpeningOffset when that fits with a frame around it, otherwise scaled down to fit (never below
// what the screen holds) and moved towards the area's top left, no closer than kFrameTopLeft.
// OpeningGeometry(QRect(0, 0, 960, 540)) is QRect(50, 40, 714, 492).
[[nodiscard]] QRect OpeningGeometry(const QRect& available);

// The smallest size the window may be given: the design at kMinimumScale, or less on a screen
// too small for even that. MinimumWindowSize(QRect(0, 0, 1920, 1080)) is QSize(563, 388).
[[nodiscard]] QSize MinimumWindowSize(const QRect& available);

// The largest picture box the screen allows, in device pixels: the wide box in a window as large
// as the free area, at that pixel ratio, never below its design size.
// LargestBoxPixels(QRect(0, 0, 1920, 1080), 1) is QSize(307, 240).
[[nodiscard]] QSize LargestBoxPixels(const QRect& available, double pixelRatio);

}  // namespace gallery
