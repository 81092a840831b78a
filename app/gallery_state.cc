#include "app/gallery_state.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace gallery {
namespace {

// Never destroyed: an index run may still wait for the first list page when the process ends,
// and destroying a condition variable with a waiter blocks for ever.
std::mutex& listPageMutex = *new std::mutex;
std::condition_variable& listPageStored = *new std::condition_variable;
bool anyListPageStored = false;
Text& StoredListPage() {
  static Text page;
  return page;
}
std::atomic<bool> firstListPageDue = false;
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

bool FirstListPageDue() { return firstListPageDue.load(); }
void SetFirstListPageDue(bool due) { firstListPageDue.store(due); }

int& AlbumsViewed() { return albumsViewed; }

ListPaging& Paging() { return paging; }

void ReleaseGlobals() { StoreListPage(Text()); }

void ResetGlobalsForTesting() {
  std::lock_guard<std::mutex> lock(listPageMutex);
  StoredListPage() = Text();
  anyListPageStored = false;
  firstListPageDue = false;
  albumsViewed = 0;
  paging = ListPaging();
}

}  // namespace gallery
