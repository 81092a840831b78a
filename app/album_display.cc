#include "app/album_display.h"

#include "app/site.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {

void ShowAlbum(Controls& controls, const Text& albumId, bool stopAtForeign) {
  const Text page = WinHttpFetch(AlbumPageUrl(albumId));
  const Text pictureRoot = Site().pictureRoot;
  RegexMatcher matcher;
  matcher.Match(kPictureSrcPattern, page, false, true, true);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    Text address = ReplaceSubtext(matcher.GetMatch(i), "src=\"", {}, {}, {}, true);
    address = ReplaceSubtext(address, "\"/>", {}, {}, {}, true);
    if (FindText(address, pictureRoot) == -1) {
      if (stopAtForeign) break;
      continue;
    }
    if (i >= kFirstBox && i <= kLastBox) controls.SetPicture(i, WinInetFetch(address));
  }
}

}  // namespace gallery
