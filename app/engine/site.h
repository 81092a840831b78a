#pragma once

// The gallery site the program browses: where its pages are and what marks the values in them.

#include <vector>

#include "text/text.h"

namespace gallery {

struct GallerySite {
  Text siteRoot;  // scheme and host, no trailing slash: "http://127.0.0.1:8765"
  // Scheme, host and trailing slash of each picture server, the main one first: pictures are
  // fetched from, and redirected to, addresses that begin with one of them.
  std::vector<Text> pictureRoots;
};

// The site given when the program was built (GALLERY_SITE_ROOT, GALLERY_PICTURE_ROOT), as
// written there; start-up checks and normalises it like any other value.
[[nodiscard]] GallerySite BuildTimeSite();

// Album links on list pages: prefix, id, suffix on one line.
inline constexpr char kAlbumLinkPrefix[] = "<li> <a href=\"/gexing/";
inline constexpr char kAlbumLinkSuffix[] = ".html\" title=\"";
// The "." before "html" matches any character, as it always has.
inline constexpr char kAlbumLinkPattern[] = "<li> <a href=\"/gexing/.*?.html\" title=\"";
// Picture sources on album pages.
inline constexpr char kPictureSrcPattern[] = "src=\".*?\"/>";

// SiteRoot + "/gexingqqziyuan/touxiang/".
[[nodiscard]] Text FirstListPageUrl(const GallerySite& site);
// SiteRoot + "/gexingqqziyuan/touxiang/index_" + n + ".html". ListPageUrl(site, "2") is page 2.
[[nodiscard]] Text ListPageUrl(const GallerySite& site, const Text& n);
// SiteRoot + "/gexing/" + id + ".html", with "?", "#" and "/" in the id percent-encoded: they are
// part of the id. AlbumPageUrl(site, "a?b") ends in "/gexing/a%3Fb.html".
[[nodiscard]] Text AlbumPageUrl(const GallerySite& site, const Text& albumId);

}  // namespace gallery
