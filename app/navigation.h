#pragma once

#include "app/controls.h"

namespace gallery {

// "下一页": enables "上一页", moves the selection one item on (from none to item 1, item 0 being
// the start-up album), shows that album skipping foreign sources, counts the run, and after the
// 24th, 49th, 74th … run fetches list page 2, 3, 4 … and starts an index run over it. A list
// page that fails to arrive is not stored and starts no index run; it stays due, and each later
// run asks for it again until it arrives.
void NextAlbum(Controls& controls);

// "上一页": moves the selection one item back (from item 0 to none) and shows that album,
// stopping at the first foreign source.
void PreviousAlbum(Controls& controls);

}  // namespace gallery
