#include "app/navigation.h"

#include "app/album_display.h"
#include "app/album_index.h"
#include "app/gallery_state.h"
#include "app/site.h"
#include "text/text_ops.h"
#include "web/winhttp_fetch.h"

namespace gallery {
namespace {

// A list page arrived when the fetch brought a page and the server answered with success. A
// failed fetch gives the empty Text (its status a 7xx failure message); an error answer (404,
// 503, …) lists no albums either. Storing either would wipe the album ids still to be indexed.
bool ListPageArrived(const Text& page, const Text& status) {
  return !page.empty() && status.view().substr(0, 1) == "2";
}

// Asks for the oldest due list page; when it arrives it is stored and indexed, and the next
// due page (if any) is asked for by a later run.
void FetchDueListPage(Controls& controls, ListPaging& paging) {
  paging.fetching = true;
  Text status;
  const Text page = WinHttpFetch(ListPageUrl(ToText(paging.nextPage)), {.status = &status});
  paging.fetching = false;
  if (!ListPageArrived(page, status)) return;
  ++paging.nextPage;
  StoreListPage(page);
  (void)StartThread([&controls](int) { LoadAlbumIndex(controls); });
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
  // A page that failed to arrive stays due, and every run asks for it again until it does.
  if (paging.nextPage > paging.lastDuePage || paging.fetching) return;
  FetchDueListPage(controls, paging);
}

void PreviousAlbum(Controls& controls) {
  controls.SetCurrentItem(controls.GetCurrentItem() - 1);
  ShowAlbum(controls, controls.GetComboText(), true);
}

}  // namespace gallery
