#include "app/navigation.h"

#include "app/album_display.h"
#include "app/album_index.h"
#include "app/gallery_state.h"
#include "app/site.h"
#include "text/text_ops.h"
#include "web/winhttp_fetch.h"

namespace gallery {
namespace {

// Asks for a due list page; when it arrives it is stored and indexed. A page that did not
// arrive is not stored, since that would wipe the album ids still to be indexed.
bool FetchListPage(Controls& controls, ListPaging& paging, const Text& url) {
  paging.fetching = true;
  Text status;
  const Text page = WinHttpFetch(url, {.status = &status});
  paging.fetching = false;
  if (!ListPageArrived(page, status)) return false;
  StoreListPage(page);
  (void)StartThread([&controls](int) { LoadAlbumIndex(controls); });
  return true;
}

}  // namespace

void NextAlbum(Controls& controls) {
  controls.SetButtonDisabled(Button::kPrevious, false);
  if (controls.GetCurrentItem() == -1) controls.SetCurrentItem(0);
  controls.SetCurrentItem(controls.GetCurrentItem() + 1);
  ShowAlbum(controls, controls.GetComboText(), false);
  int& viewed = AlbumsViewed();
  ++viewed;
  // The next list page becomes due when viewed + 1 is a multiple of 25, which is when the
  // quotient prints without a decimal point.
  ListPaging& paging = Paging();
  const double q = (static_cast<double>(viewed) + 1.0) / 25.0;
  if (FindText(ToText(q), ".") == -1) paging.lastDuePage = static_cast<int>(q) + 1;
  // A page that failed to arrive stays due, and every run asks for it again until it does; the
  // first list page too, when it failed at start-up. One page per run, oldest first.
  if (paging.fetching) return;
  if (FirstListPageDue()) {
    if (FetchListPage(controls, paging, FirstListPageUrl())) SetFirstListPageDue(false);
    return;
  }
  if (paging.nextPage > paging.lastDuePage) return;
  if (FetchListPage(controls, paging, ListPageUrl(ToText(paging.nextPage)))) ++paging.nextPage;
}

void PreviousAlbum(Controls& controls) {
  controls.SetCurrentItem(controls.GetCurrentItem() - 1);
  ShowAlbum(controls, controls.GetComboText(), true);
}

}  // namespace gallery
