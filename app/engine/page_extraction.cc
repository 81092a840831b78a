#include "app/engine/page_extraction.h"

#include <algorithm>
#include <string_view>

#include "app/engine/controls.h"
#include "app/engine/site.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"
#include "web/address_prefix.h"

namespace gallery {
namespace {

// Whether a request for address goes to a picture server: the address begins with one of their
// roots, that is with the same scheme, host and port. An address that merely holds a root
// elsewhere, in a query for instance, names another host, and a page could otherwise send the
// user's requests anywhere.
bool OnPictureServer(const Text& address, const std::vector<Text>& pictureRoots) {
  return std::any_of(pictureRoots.begin(), pictureRoots.end(), [&address](const Text& root) {
    return BeginsWithRoot(address.view(), root.view());
  });
}

// How the site's markers are matched: every match over the whole page, letter case ignored, "^"
// and "$" at every line.
constexpr bool kMultiline = true;
constexpr bool kEveryMatch = true;

// text without any occurrence of marker (letter case significant).
Text WithoutEvery(const Text& text, const Text& marker) {
  return ReplaceSubtext(text, marker, /*replacement=*/{}, /*start=*/{}, /*count=*/{},
                        kCaseSensitive);
}

}  // namespace

std::vector<BoxPicture> AlbumPictures(const Text& page, const std::vector<Text>& pictureRoots,
                                      bool stopAtForeign) {
  std::vector<BoxPicture> pictures;
  RegexMatcher matcher;
  matcher.Match(kPictureSrcPattern, page, kIgnoringCase, kMultiline, kEveryMatch);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    const Text address = WithoutEvery(WithoutEvery(matcher.GetMatch(i), "src=\""), "\"/>");
    if (!OnPictureServer(address, pictureRoots)) {
      if (stopAtForeign) break;
      continue;
    }
    if (const std::optional<BoxNumber> box = BoxNumber::From(i))
      pictures.push_back({*box, address});
  }
  return pictures;
}

std::vector<Text> AlbumIds(const Text& listPage) {
  std::vector<Text> ids;
  RegexMatcher matcher;
  matcher.Match(kAlbumLinkPattern, listPage, kIgnoringCase, kMultiline, kEveryMatch);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    ids.push_back(
        WithoutEvery(WithoutEvery(matcher.GetMatch(i), kAlbumLinkPrefix), kAlbumLinkSuffix));
  }
  return ids;
}

}  // namespace gallery
