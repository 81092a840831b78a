#include "app/album_index.h"

#include "app/album_display.h"
#include "app/gallery_state.h"
#include "app/site.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"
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
  RegexMatcher matcher;
  matcher.Match(kAlbumLinkPattern, ListPageText(), false, true, true);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    Text id = ReplaceSubtext(matcher.GetMatch(i), kAlbumLinkPrefix, {}, {}, {}, true);
    id = ReplaceSubtext(id, kAlbumLinkSuffix, {}, {}, {}, true);
    controls.AddComboItem(id);
  }
}

}  // namespace gallery
