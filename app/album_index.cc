#include "app/album_index.h"

#include "app/album_display.h"
#include "app/gallery_state.h"
#include "app/site.h"
#include "app/page_extraction.h"
#include "web/url_helpers.h"
#include "web/winhttp_fetch.h"

namespace gallery {

void LoadStartupAlbum(Controls& controls) {
  StoreListPage(WinHttpFetch(FirstListPageUrl()));
  const Text id = TextBetween(ListPageText(), kAlbumLinkPrefix, kAlbumLinkSuffix);
  ShowAlbum(controls, id, true);
}

namespace {

// Longer than the start-up worker's fetch of the first list page can take with its timeouts.
constexpr std::chrono::seconds kFirstListPageWait{150};

}  // namespace

void LoadAlbumIndex(Controls& controls) {
  WaitForFirstListPage(kFirstListPageWait);
  for (const Text& id : AlbumIds(ListPageText())) controls.AddComboItem(id);
}

}  // namespace gallery
