#include "app/site.h"

#include <mutex>

namespace gallery {
namespace {

std::mutex siteMutex;

GallerySite& CurrentSite() {
  static GallerySite site{GALLERY_SITE_ROOT, GALLERY_PICTURE_ROOT};
  return site;
}

}  // namespace

GallerySite Site() {
  std::lock_guard<std::mutex> lock(siteMutex);
  return CurrentSite();
}

void SetSite(GallerySite site) {
  std::lock_guard<std::mutex> lock(siteMutex);
  CurrentSite() = std::move(site);
}

Text FirstListPageUrl() { return Site().siteRoot + "/gexingqqziyuan/touxiang/"; }

Text ListPageUrl(const Text& n) {
  return Site().siteRoot + "/gexingqqziyuan/touxiang/index_" + n + ".html";
}

Text AlbumPageUrl(const Text& albumId) { return Site().siteRoot + "/gexing/" + albumId + ".html"; }

}  // namespace gallery
