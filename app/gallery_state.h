#pragma once

// The program's two global values: the album-list page stored last, shared between the window
// thread and the workers, and the count of "下一页" runs, which only the window thread touches.

#include <chrono>

#include "text/text.h"

namespace gallery {

// Makes page the new list page, releasing the old one. Safe from any thread.
void StoreListPage(Text page);

// A copy of the list page stored last (empty before the first). Safe from any thread; a copy
// taken while another thread stores a page is either the old page or the new one, whole.
[[nodiscard]] Text ListPageText();

// Waits until the first list page has been stored, or at most `limit`. The window is activated,
// and so starts an index run, while the start-up worker is still fetching the first list page;
// that run waits for it instead of indexing nothing.
void WaitForFirstListPage(std::chrono::milliseconds limit);

// The number of "下一页" runs so far. Window thread only.
[[nodiscard]] int& AlbumsViewed();

// Releases the list page; runs once at program exit.
void ReleaseGlobals();

// Puts both values back to their start, no list page stored yet (tests only).
void ResetGlobalsForTesting();

}  // namespace gallery
