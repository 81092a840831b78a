#include "app/album_index.h"

#include "app/album_display.h"
#include "app/gallery_state.h"
#include "app/page_extraction.h"
#include "app/site.h"
#include "web/url_helpers.h"
#include "web/winhttp_fetch.h"

namespace gallery {

bool ListPageArrived(const Text& page, const Text& status) {
  return !page.empty() && status.view().substr(0, 1) == "2";
}

void LoadStartupAlbum(Controls& controls) {
  Text status;
  const Text page = WinHttpFetch(FirstListPageUrl(), {.status = &status});
  SetFirstListPageDue(!ListPageArrived(page, status));
  // Stored even when the fetch failed: index runs waiting for the first list page go on once
  // something is stored, and find nothing in a failed page.
  StoreListPage(page);
  const Text id = TextBetween(ListPageText(), kAlbumLinkPrefix, kAlbumLinkSuffix);
  ShowAlbum(controls, id, true);
}

void LoadAlbumIndex(Controls& controls) {
  WaitForFirstListPage();
  for (const Text& id : AlbumIds(ListPageText())) controls.AddComboItem(id);
}

}  // namespace gallery
