#include "app/window/box_keyboard.h"

#include <Qt>

#include "app/engine/controls.h"

namespace gallery {

int NeighbourBox(int box, int key) {
  int to = box;
  switch (key) {
    case Qt::Key_Left:
      to = box - 1;
      break;
    case Qt::Key_Right:
      to = box + 1;
      break;
    case Qt::Key_Up:
      to = box - kGridColumns;
      break;
    case Qt::Key_Down:
      to = box + kGridColumns;
      break;
    case Qt::Key_Home:
      return kFirstBox;
    case Qt::Key_End:
      return kLastBox;
    default:
      break;
  }
  return to < kFirstBox || to > kLastBox ? box : to;
}

}  // namespace gallery
