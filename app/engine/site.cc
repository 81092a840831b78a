#include "app/engine/site.h"

#include "text/text_ops.h"

namespace gallery {
namespace {

// An id as one path segment: "?", "#" and "/" in it percent-encoded, so that they stay part of the
// id and never start a query, a fragment or another segment. No GBK character has these bytes
// (a second byte is 0x40 or above), so every other byte of an id stays as it was.
Text PathSegment(const Text& id) {
  Text segment = ReplaceSubtext(id, "?", "%3F", {}, {}, kCaseSensitive);
  segment = ReplaceSubtext(segment, "#", "%23", {}, {}, kCaseSensitive);
  return ReplaceSubtext(segment, "/", "%2F", {}, {}, kCaseSensitive);
}

}  // namespace

GallerySite BuildTimeSite() { return {GALLERY_SITE_ROOT, {GALLERY_PICTURE_ROOT}}; }

Text FirstListPageUrl(const GallerySite& site) {
  return site.siteRoot + "/gexingqqziyuan/touxiang/";
}

Text ListPageUrl(const GallerySite& site, const Text& n) {
  return site.siteRoot + "/gexingqqziyuan/touxiang/index_" + n + ".html";
}

Text AlbumPageUrl(const GallerySite& site, const Text& albumId) {
  return site.siteRoot + "/gexing/" + PathSegment(albumId) + ".html";
}

}  // namespace gallery
