#include "app/album_index.h"

#include "app/album_display.h"
#include "app/gallery_state.h"
#include "app/page_extraction.h"
#include "app/site.h"
#include "web/url_helpers.h"
#include "web/winhttp_fetch.h"

namespace gallery {

void LoadStartupAlbum(Controls& controls) {
  // Stored even when the fetch failed (the empty Text, which ListPageText already was): index
  // runs waiting for the first list page go on once it is stored.
  StoreListPage(WinHttpFetch(FirstListPageUrl()));
  const Text id = TextBetween(ListPageText(), kAlbumLinkPrefix, kAlbumLinkSuffix);
  ShowAlbum(controls, id, true);
}

void LoadAlbumIndex(Controls& controls) {
  WaitForFirstListPage();
  for (const Text& id : AlbumIds(ListPageText())) controls.AddComboItem(id);
}

}  // namespace gallery
