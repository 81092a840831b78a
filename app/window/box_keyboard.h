#pragma once

#include "app/engine/box_number.h"

namespace gallery {

// The picture boxes as the window lays them out: rows of five, box 2 at the top left, box 18 the
// second of the fourth row.
inline constexpr int kGridColumns = 5;

// The box the keyboard focus moves to from `box` on an arrow key, Home or End (Qt::Key values):
// Left and Right go to the previous and next box in reading order (across rows), Up and Down to
// the box above and below, Home and End to the first and last box. Where there is no such box the
// focus stays: the box itself. Any other key: the box itself.
// NeighbourBox(2, Qt::Key_Down) is 7; NeighbourBox(16, Qt::Key_Down) is 16.
[[nodiscard]] BoxNumber NeighbourBox(BoxNumber box, int key);

}  // namespace gallery
