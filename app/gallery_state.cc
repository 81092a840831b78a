#include "app/gallery_state.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace gallery {
namespace {

std::mutex listPageMutex;
std::condition_variable listPageStored;
bool anyListPageStored = false;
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
    anyListPageStored = true;
  }
  listPageStored.notify_all();
  // old is released here, outside the lock.
}

Text ListPageText() {
  std::lock_guard<std::mutex> lock(listPageMutex);
  return StoredListPage();
}

void WaitForFirstListPage(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(listPageMutex);
  listPageStored.wait_for(lock, limit, [] { return anyListPageStored; });
}

int& AlbumsViewed() { return albumsViewed; }

void ReleaseGlobals() { StoreListPage(Text()); }

void ResetGlobalsForTesting() {
  std::lock_guard<std::mutex> lock(listPageMutex);
  StoredListPage() = Text();
  anyListPageStored = false;
  albumsViewed = 0;
}

}  // namespace gallery
