/*
 * Turns an arrow, Home or End key into the box the focus moves to, stepping one box sideways or
 * one row of kGridColumns up or down.
 */
#include "app/window/box_keyboard.h"

#include <Qt>

#include "app/engine/controls.h"

namespace gallery {

BoxNumber NeighbourBox(BoxNumber box, int key) {
  int to = box.number();
  switch (key) {
    case Qt::Key_Left:
      to = box.number() - 1;
      break;
    case Qt::Key_Right:
      to = box.number() + 1;
      break;
    case Qt::Key_Up:
      to = box.number() - kGridColumns;
      break;
    case Qt::Key_Down:
      to = box.number() + kGridColumns;
      break;
    case Qt::Key_Home:
      return kAllBoxes.front();
    case Qt::Key_End:
      return kAllBoxes.back();
    default:
      break;
  }
  // A number with no BoxNumber (a step past the first or last box) leaves the focus on `box`.
  return BoxNumber::From(to).value_or(box);
}

}  // namespace gallery
