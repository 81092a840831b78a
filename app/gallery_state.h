#pragma once

// The program's two global values: the album-list page stored last, shared between the window
// thread and the workers, and the count of "下一页" runs, which only the window thread touches.

#include "text/text.h"

namespace gallery {

// Makes page the new list page, releasing the old one. Safe from any thread.
void StoreListPage(Text page);

// A copy of the list page stored last (empty before the first). Safe from any thread; a copy
// taken while another thread stores a page is either the old page or the new one, whole.
[[nodiscard]] Text ListPageText();

// Waits while the start-up worker still fetches the first list page, that is until it has
// stored what it got (the page, or the empty Text when the fetch failed). The window is
// activated, and so starts an index run, while that fetch runs; the run waits for it instead of
// indexing nothing. The fetch ends within its own time limits, so the wait does too.
void WaitForFirstListPage();

// Whether the first list page failed to arrive at start-up and is still due. Set by the start-up
// worker, cleared by the window thread once a later "下一页" has fetched it. Safe from any thread.
[[nodiscard]] bool FirstListPageDue();
void SetFirstListPageDue(bool due);

// The number of "下一页" runs so far. Window thread only.
[[nodiscard]] int& AlbumsViewed();

// The list pages "下一页" has made due (2, 3, …) and which of them have arrived. A page that
// failed to download stays due until it arrives; pages arrive in order. Window thread only.
struct ListPaging {
  int nextPage = 2;       // the oldest due page not yet received
  int lastDuePage = 1;    // the highest page the paging rule has made due
  bool fetching = false;  // a run is fetching nextPage (a nested run must not fetch it again)
};
[[nodiscard]] ListPaging& Paging();

// Releases the list page; runs once at program exit.
void ReleaseGlobals();

// Puts the values back to their start, no list page stored yet (tests only).
void ResetGlobalsForTesting();

}  // namespace gallery
