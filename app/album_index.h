#pragma once

#include "app/controls.h"

namespace gallery {

// Start-up worker: fetches the first list page, stores it, and shows the album of its first
// link (stopping at the first source off the picture server). It does not touch 组合框1.
void LoadStartupAlbum(Controls& controls);

// Album-index worker: appends the id of every album link of the list page, as stored when it
// starts (once a first list page has been stored), to 组合框1 in page order. It never clears the
// box or skips ids already there.
void LoadAlbumIndex(Controls& controls);

}  // namespace gallery
