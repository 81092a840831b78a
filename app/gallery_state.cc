#include "app/gallery_state.h"

#include <mutex>
#include <utility>

namespace gallery {
namespace {

std::mutex listPageMutex;
Text& StoredListPage() {
  static Text page;
  return page;
}
int albumsViewed = 0;

}  // namespace

void StoreListPage(Text page) {
  Text old;
  {
    std::lock_guard<std::mutex> lock(listPageMutex);
    old = std::exchange(StoredListPage(), std::move(page));
  }
  // old is released here, outside the lock.
}

Text ListPageText() {
  std::lock_guard<std::mutex> lock(listPageMutex);
  return StoredListPage();
}

int& AlbumsViewed() { return albumsViewed; }

void ReleaseGlobals() { StoreListPage(Text()); }

void ResetGlobalsForTesting() {
  StoreListPage(Text());
  albumsViewed = 0;
}

}  // namespace gallery
