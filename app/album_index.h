#pragma once

#include "app/controls.h"
#include "text/text.h"

namespace gallery {

// Whether a list-page fetch brought a list page: a page came and the server answered with
// success. A failed fetch gives the empty Text (its status a 7xx failure message, 713 for a
// body cut short); an error answer (404, 503, …) lists no albums either.
[[nodiscard]] bool ListPageArrived(const Text& page, const Text& status);

// Start-up worker: fetches the first list page, stores it, and shows the album of its first
// link (stopping at the first source off the picture server). It does not touch 组合框1. A
// first page that does not arrive is left due, for "下一页" to ask for again.
void LoadStartupAlbum(Controls& controls);

// Album-index worker: appends the id of every album link of the list page, as stored when it
// starts (once a first list page has been stored), to 组合框1 in page order. It never clears the
// box or skips ids already there.
void LoadAlbumIndex(Controls& controls);

}  // namespace gallery
