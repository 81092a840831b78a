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
ListPaging paging;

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

void WaitForFirstListPage() {
  std::unique_lock<std::mutex> lock(listPageMutex);
  listPageStored.wait(lock, [] { return anyListPageStored; });
}

int& AlbumsViewed() { return albumsViewed; }

ListPaging& Paging() { return paging; }

void ReleaseGlobals() { StoreListPage(Text()); }

void ResetGlobalsForTesting() {
  std::lock_guard<std::mutex> lock(listPageMutex);
  StoredListPage() = Text();
  anyListPageStored = false;
  albumsViewed = 0;
  paging = ListPaging();
}

}  // namespace gallery
