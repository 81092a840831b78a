/*
 * Turns the design's fixed geometry into rectangles for any window size. LayoutScale picks one
 * uniform factor, and LayOutWindow centres the scaled design and maps each control's edges through
 * Scaled. The other functions size text, grow a control to hold its contents, and choose the
 * window's opening geometry, its smallest size and the largest box the screen allows.
 */
#include "app/window/window_layout.h"

#include <QPointF>
#include <algorithm>
#include <cmath>

namespace gallery {
namespace {

// The design's geometry at scale 1. The picture boxes form a grid of four rows and five columns;
// the column at x = 560 is 184 wide, the others 176.
constexpr int kRows[] = {8, 160, 312, 464};
constexpr int kColumns[] = {8, 192, 376, 560, 752};
constexpr int kBoxHeight = 144;
constexpr QRect kCombo(624, 472, 96, 20);
constexpr QRect kPrevious(624, 512, 96, 40);
constexpr QRect kNext(776, 512, 96, 40);
constexpr QRect kLabel(408, 512, 96, 40);
constexpr QRect kStatus(408, 560, 464, 40);
constexpr QRect kBusy(408, 476, 192, 12);

// Slots run row by row, five to a row. Slot 7, for example, gives column 2 (x 376) and row 1 (y
// 160). Only the column at x 560 takes the wide box's width.
QRect DesignBox(BoxNumber box) {
  const int index = static_cast<int>(box.slot());
  const int x = kColumns[index % 5];
  return QRect(x, kRows[index / 5], x == 560 ? kDesignWideBox.width() : 176, kBoxHeight);
}

// Each edge is placed on its own, so two controls the design puts side by side stay side by side.
QRect Scaled(const QRect& design, double scale, QPointF origin) {
  // Each edge is rounded from the origin, so a right edge and the next control's left edge round
  // the same way. At scale 1.5, the box at x 8 spans 12 to 276.
  const auto at = [scale](double offset, int value) {
    return static_cast<int>(std::lround(offset + value * scale));
  };
  const int left = at(origin.x(), design.x());
  const int top = at(origin.y(), design.y());
  const int right = at(origin.x(), design.x() + design.width());
  const int bottom = at(origin.y(), design.y() + design.height());
  // The size comes from the rounded edges, so it may differ by a pixel between boxes of the same
  // design width.
  return QRect(left, top, right - left, bottom - top);
}

QSize ScaledSize(QSize size, double scale) {
  return QSize(static_cast<int>(std::lround(size.width() * scale)),
               static_cast<int>(std::lround(size.height() * scale)));
}

}  // namespace

double LayoutScale(QSize windowSize) {
  // The max with 0 keeps an invalid, negative size from giving a negative scale.
  return std::max(0.0,
                  std::min(static_cast<double>(windowSize.width()) / kDesignWindowSize.width(),
                           static_cast<double>(windowSize.height()) / kDesignWindowSize.height()));
}

WindowLayout LayOutWindow(QSize windowSize) {
  WindowLayout layout;
  layout.scale = LayoutScale(windowSize);
  // Half the spare width or height goes on each side. At 1876 × 1400 the scale is 2 and the design
  // takes 1292 rows, so the origin is (0, 54).
  const QPointF origin((windowSize.width() - kDesignWindowSize.width() * layout.scale) / 2,
                       (windowSize.height() - kDesignWindowSize.height() * layout.scale) / 2);
  for (BoxNumber box : kAllBoxes) layout.boxes[box] = Scaled(DesignBox(box), layout.scale, origin);
  layout.combo = Scaled(kCombo, layout.scale, origin);
  layout.previous = Scaled(kPrevious, layout.scale, origin);
  layout.next = Scaled(kNext, layout.scale, origin);
  layout.label = Scaled(kLabel, layout.scale, origin);
  layout.status = Scaled(kStatus, layout.scale, origin);
  layout.busy = Scaled(kBusy, layout.scale, origin);
  return layout;
}

double TextPoints(double designPoints, double scale, double smallestPoints) {
  return std::max(designPoints * scale, smallestPoints);
}

QRect GrownToHold(const QRect& rect, QSize needed, const QRect& bounds, bool fromTop) {
  // A side never shrinks: it grows to what is needed, capped at the bounds unless the rectangle is
  // already wider or taller than them.
  const int width =
      std::min(std::max(rect.width(), needed.width()), std::max(rect.width(), bounds.width()));
  const int height =
      std::min(std::max(rect.height(), needed.height()), std::max(rect.height(), bounds.height()));
  // The growth is split around the centre. For a width of 20 growing to 30, the left edge moves 5
  // to the left.
  QRect grown(rect.x() - (width - rect.width()) / 2,
              fromTop ? rect.y() : rect.y() - (height - rect.height()) / 2, width, height);
  // QRect::right is left + width − 1, hence the + 1. The max keeps the clamp valid when the width
  // exceeds the bounds, and then the left edge lines up with the bounds.
  grown.moveLeft(
      std::clamp(grown.left(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - width)));
  grown.moveTop(
      std::clamp(grown.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - height)));
  return grown;
}

QRect OpeningGeometry(const QRect& available) {
  // The scale is capped at 1, so the window never opens larger than the design. For a 960 × 540
  // area, room is 944 × 492, the scale is about 0.7616 and the size is 714 × 492. x is clamp(50,
  // 8, 238) = 50 and y is clamp(50, 40, 40) = 40.
  const QSize room = available.size() - kFrameAllowance;
  const double scale = std::clamp(LayoutScale(room), 0.0, 1.0);
  // expandedTo keeps the window at least one pixel in each direction when the room is tiny or
  // negative.
  const QSize size = ScaledSize(kDesignWindowSize, scale).expandedTo(QSize(1, 1));
  // size is no larger than room, so the upper bounds are never below the lower ones.
  const int x = std::clamp(kOpeningOffset.x(), kFrameTopLeft.x(),
                           kFrameTopLeft.x() + room.width() - size.width());
  const int y = std::clamp(kOpeningOffset.y(), kFrameTopLeft.y(),
                           kFrameTopLeft.y() + room.height() - size.height());
  return QRect(available.topLeft() + QPoint(x, y), size);
}

QSize MinimumWindowSize(const QRect& available) {
  // For a 1920 × 1080 area, the design at 0.6 is 563 × 388. boundedTo lowers this on screens whose
  // opening size is smaller.
  return ScaledSize(kDesignWindowSize, kMinimumScale).boundedTo(OpeningGeometry(available).size());
}

QSize LargestBoxPixels(const QRect& available, double pixelRatio) {
  // Neither factor falls below 1, and ceil rounds up. A 938 × 646 area at pixel ratio 2 gives a
  // scale of 2 and 368 × 288 pixels.
  const double scale = std::max(1.0, LayoutScale(available.size())) * std::max(1.0, pixelRatio);
  return QSize(static_cast<int>(std::ceil(kDesignWideBox.width() * scale)),
               static_cast<int>(std::ceil(kDesignWideBox.height() * scale)));
}

}  // namespace gallery
