#include "app/engine/page_extraction.h"

#include <string_view>

#include "app/engine/controls.h"
#include "app/engine/site.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"

namespace gallery {
namespace {

// Whether a request for address goes to the picture server: the address begins with its root,
// that is with the same scheme, host and port. A root that ends before its "/" must still end the
// host there ("http://pics.example" does not own "http://pics.example.evil/"). An address that
// merely holds the root elsewhere, in a query for instance, names another host, and a page could
// otherwise send the user's requests anywhere.
bool OnPictureServer(const Text& address, const Text& pictureRoot) {
  const std::string_view root = pictureRoot.view();
  const std::string_view a = address.view();
  if (root.empty() || !a.starts_with(root)) return false;
  return root.back() == '/' || a.size() == root.size() ||
         std::string_view("/?#").find(a[root.size()]) != std::string_view::npos;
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

std::vector<BoxPicture> AlbumPictures(const Text& page, const Text& pictureRoot,
                                      bool stopAtForeign) {
  std::vector<BoxPicture> pictures;
  RegexMatcher matcher;
  matcher.Match(kPictureSrcPattern, page, kIgnoringCase, kMultiline, kEveryMatch);
  const int n = matcher.MatchCount();
  for (int i = 1; i <= n; ++i) {
    const Text address = WithoutEvery(WithoutEvery(matcher.GetMatch(i), "src=\""), "\"/>");
    if (!OnPictureServer(address, pictureRoot)) {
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
