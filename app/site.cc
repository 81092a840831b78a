/*
 * Holds the program's current site behind a mutex, seeded on first use from the build-time roots
 * and replaced by SetSite, and builds list and album page addresses from its site root. The
 * overloads without a site read a fresh copy of the current one on each call, so they follow any
 * later SetSite.
 */
#include "app/site.h"

#include <mutex>

namespace gallery {
namespace {

std::mutex siteMutex;

GallerySite& CurrentSite() {
  static GallerySite site = BuildTimeSite();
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

GallerySite BuildTimeSite() { return {GALLERY_SITE_ROOT, GALLERY_PICTURE_ROOT}; }

Text FirstListPageUrl(const GallerySite& site) {
  return site.siteRoot + "/gexingqqziyuan/touxiang/";
}

Text ListPageUrl(const GallerySite& site, const Text& n) {
  return site.siteRoot + "/gexingqqziyuan/touxiang/index_" + n + ".html";
}

Text AlbumPageUrl(const GallerySite& site, const Text& albumId) {
  return site.siteRoot + "/gexing/" + albumId + ".html";
}

Text FirstListPageUrl() { return FirstListPageUrl(Site()); }
Text ListPageUrl(const Text& n) { return ListPageUrl(Site(), n); }
Text AlbumPageUrl(const Text& albumId) { return AlbumPageUrl(Site(), albumId); }

}  // namespace gallery
