#include "app/engine/navigation.h"

namespace gallery {

std::vector<Text> Navigation::ListPageArrived(int page, const std::vector<Text>& ids) {
  if (page == 1) {
    firstPageIn_ = true;
  } else if (page == nextListPage_) {
    ++nextListPage_;
  }
  std::vector<Text> added;
  for (const Text& id : ids) {
    if (held_.insert(id.str()).second) {
      items_.push_back(id);
      added.push_back(id);
    }
  }
  // The page a step from the last album waited for brings nothing new: there are no more albums.
  if (stepWaiting_ && added.empty()) atEnd_ = true;
  return added;
}

void Navigation::ListPageFailed(int page, bool missing) {
  // The site says the page a step from the last album waited for does not exist: that album is
  // the last. Any other failure may pass; the page stays due.
  if (missing && page > 1 && stepWaiting_) atEnd_ = true;
  stepWaiting_ = false;
}

void Navigation::LookForMore() { atEnd_ = false; }

std::optional<int> Navigation::DueListPage() const {
  if (!firstPageIn_) return 1;
  if (atEnd_ || nextListPage_ > lastDueListPage_) return std::nullopt;
  return nextListPage_;
}

void Navigation::CountRun() {
  ++albumsViewed_;
  // + 1 for the start-up album, which no step showed: step 24 reaches the last album of page 1.
  const int albumsReached = albumsViewed_ + 1;
  if (albumsReached % kAlbumsPerListPage == 0) {
    lastDueListPage_ = std::max(lastDueListPage_, albumsReached / kAlbumsPerListPage + 1);
  }
}

bool Navigation::WaitForMore() {
  if (atEnd_ || !firstPageIn_) return false;
  lastDueListPage_ = std::max(lastDueListPage_, nextListPage_);
  stepWaiting_ = true;
  return true;
}

std::optional<int> Navigation::TakeWaitingStep(int fromItem) {
  if (!stepWaiting_) return std::nullopt;
  stepWaiting_ = false;
  return NextItem(fromItem);
}

bool Navigation::HasNext(int item) const { return NextItem(item).has_value() || !atEnd_; }

std::optional<int> Navigation::NextItem(int item) const {
  const int next = item < 0 ? 1 : item + 1;
  if (next >= static_cast<int>(items_.size())) return std::nullopt;
  return next;
}

}  // namespace gallery
