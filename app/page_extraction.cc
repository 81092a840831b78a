/*
 * Pulls values out of downloaded pages with the site's patterns: from an album page, picture
 * addresses paired with box numbers; from a list page, album ids. Each function matches its
 * pattern over the whole page, then removes the pattern's fixed text from each match.
 */
#include "app/page_extraction.h"

#include "app/controls.h"
#include "app/site.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"

namespace gallery {

std::vector<BoxPicture> AlbumPictures(const Text& page, const Text& pictureRoot,
                                      bool stopAtForeign) {
  std::vector<BoxPicture> pictures;
  RegexMatcher matcher;
  matcher.Match(kPictureSrcPattern, page, false, true, true);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    Text address = ReplaceSubtext(matcher.GetMatch(i), "src=\"", {}, {}, {}, true);
    address = ReplaceSubtext(address, "\"/>", {}, {}, {}, true);
    // A source without the picture root is foreign: it ends the scan when stopAtForeign is set,
    // and is skipped otherwise.
    if (FindText(address, pictureRoot) == -1) {
      if (stopAtForeign) break;
      continue;
    }
    // The box is the match's position, so a skipped source leaves its box out, and matches past
    // kLastBox are dropped.
    if (i >= kFirstBox && i <= kLastBox) pictures.push_back({i, address});
  }
  return pictures;
}

std::vector<Text> AlbumIds(const Text& listPage) {
  std::vector<Text> ids;
  RegexMatcher matcher;
  matcher.Match(kAlbumLinkPattern, listPage, false, true, true);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    const Text id = ReplaceSubtext(matcher.GetMatch(i), kAlbumLinkPrefix, {}, {}, {}, true);
    ids.push_back(ReplaceSubtext(id, kAlbumLinkSuffix, {}, {}, {}, true));
  }
  return ids;
}

}  // namespace gallery
