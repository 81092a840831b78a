#pragma once

// What the drop-down holds and when list pages are due: the album ids in the order the list
// pages gave them (each once), the count of "下一页" runs, and the paging rule. Plain values, no
// threads and no site: the engine asks it what a step means and tells it what arrived.
//
// List page 1 comes at start-up. The paging rule: after the (25k − 1)-th counted "下一页" run,
// list page k + 1 is due; due pages are asked for oldest first, one at a time, and a page that
// failed stays due. A step from the last album known asks for the next list page at once, and
// goes on to its first new album when it comes; when there is none, that album is the last.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "text/text.h"

namespace gallery {

// List pages hold this many albums; the paging rule counts on it.
inline constexpr int kAlbumsPerListPage = 25;

class Navigation {
 public:
  // The ids of a list page that arrived (page 1 … n, in order): those not held yet are appended,
  // and returned, for the drop-down. A page that added none after a step from the last album
  // marks the end.
  std::vector<Text> ListPageArrived(int page, const std::vector<Text>& ids);
  // A list page that could not be fetched: it stays due. `missing` is true when the site said it
  // does not exist (a 404): when a step from the last album waited for it, that album is the last.
  void ListPageFailed(int page, bool missing);
  // Forgets that the end was reached (F5 on the last album): the next step asks again.
  void LookForMore();

  // The list page to ask for now, if any: page 1 until it arrived, then the oldest due page.
  [[nodiscard]] std::optional<int> DueListPage() const;
  // Counts one "下一页" run that showed an album, making a list page due by the paging rule.
  void CountRun();
  // "下一页" from the last album known: asks for the next list page now and remembers that the
  // step waits for it. False when no album can follow (the end is known).
  bool WaitForMore();
  // The step that waited for a list page, once its ids are in: the item to show, if any; the
  // wait ends either way.
  std::optional<int> TakeWaitingStep(int fromItem);
  [[nodiscard]] bool StepWaiting() const { return stepWaiting_; }
  // The user went elsewhere: no step waits any more (the page stays due).
  void DropWaitingStep() { stepWaiting_ = false; }

  [[nodiscard]] const std::vector<Text>& Items() const { return items_; }
  [[nodiscard]] int AlbumsViewed() const { return albumsViewed_; }
  // Whether an album can follow `item`: a later item, or list pages not known to be over.
  [[nodiscard]] bool HasNext(int item) const;
  // Whether the end of the site's albums is known: the list page after the last one is missing or
  // brought no new album.
  [[nodiscard]] bool AtEnd() const { return atEnd_; }
  // The item "下一页" would show from `item`; nullopt on the last one.
  [[nodiscard]] std::optional<int> NextItem(int item) const;

 private:
  std::vector<Text> items_;
  std::unordered_set<std::string> held_;
  int albumsViewed_ = 0;
  bool firstPageIn_ = false;
  int nextListPage_ = 2;     // the oldest list page not yet received
  int lastDueListPage_ = 1;  // the highest list page the paging rule or a step made due
  bool stepWaiting_ = false;
  bool atEnd_ = false;
};

}  // namespace gallery
