#pragma once

#include "app/controls.h"
#include "text/text.h"

namespace gallery {

// Shows album albumId: fetches its page and, for picture source n = 2 … 18 on the picture
// server, fetches the picture into box n, one after the other. A source off the picture server
// ends the display when stopAtForeign is true and is skipped otherwise. Boxes without a new
// picture keep what they showed.
void ShowAlbum(Controls& controls, const Text& albumId, bool stopAtForeign);

}  // namespace gallery
