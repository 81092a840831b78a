#include "app/engine/site.h"

namespace gallery {

GallerySite BuildTimeSite() { return {GALLERY_SITE_ROOT, {GALLERY_PICTURE_ROOT}}; }

Text FirstListPageUrl(const GallerySite& site) {
  return site.siteRoot + "/gexingqqziyuan/touxiang/";
}

Text ListPageUrl(const GallerySite& site, const Text& n) {
  return site.siteRoot + "/gexingqqziyuan/touxiang/index_" + n + ".html";
}

Text AlbumPageUrl(const GallerySite& site, const Text& albumId) {
  return site.siteRoot + "/gexing/" + albumId + ".html";
}

}  // namespace gallery
