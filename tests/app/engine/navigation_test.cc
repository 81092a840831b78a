// The drop-down's items and the paging rule, on their own: no site, no threads.

#include "app/engine/navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallery {
namespace {

std::vector<Text> Ids(int first, int count) {
  std::vector<Text> ids;
  for (int i = 0; i < count; ++i) ids.emplace_back(std::to_string(first + i));
  return ids;
}

TEST(NavigationTest, ItemsKeepPageOrderEachIdOnce) {
  Navigation nav;
  EXPECT_EQ(nav.DueListPage(), 1);
  EXPECT_EQ(nav.ListPageArrived(1, {Text("a"), Text("b"), Text("a")}),
            (std::vector<Text>{Text("a"), Text("b")}));
  EXPECT_EQ(nav.ListPageArrived(2, {Text("b"), Text("c")}), std::vector<Text>{Text("c")});
  EXPECT_EQ(nav.Items(), (std::vector<Text>{Text("a"), Text("b"), Text("c")}));
}

// After the (25k − 1)-th counted run, list page k + 1 is due, until it arrives; a failure keeps
// it due. Run 24 reaches the last album of page 1 (the start-up album counts as the first).
TEST(NavigationTest, PagingRuleMakesPagesDueByCountedRuns) {
  Navigation nav;
  (void)nav.ListPageArrived(1, Ids(100, 25));
  struct Step {
    int runs;  // counted runs after the previous step
    std::optional<int> due;
  } steps[] = {{23, std::nullopt}, {1, 2}, {0, 2}, {25, 2}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.runs; ++i) nav.CountRun();
    EXPECT_EQ(nav.DueListPage(), s.due) << nav.AlbumsViewed();
  }
  nav.ListPageFailed(2, false);
  EXPECT_EQ(nav.DueListPage(), 2);
  (void)nav.ListPageArrived(2, Ids(200, 25));
  EXPECT_EQ(nav.DueListPage(), 3);  // run 49 made page 3 due as well
  (void)nav.ListPageArrived(3, Ids(300, 25));
  EXPECT_EQ(nav.DueListPage(), std::nullopt);
}

// A step from the last item asks for the next page at once; the step then goes on to the page's
// first new album, or, when the site has none, that album is the last and nothing follows it.
TEST(NavigationTest, StepFromTheLastItemWaitsForTheNextPage) {
  struct Case {
    const char* name;
    bool arrives;           // the page comes (else: 404)
    std::vector<Text> ids;  // what it holds
    std::optional<int> to;  // the item the step shows
    bool atEnd;
  } cases[] = {
      {"new albums", true, Ids(200, 3), 3, false},
      {"nothing new", true, Ids(100, 3), std::nullopt, true},
      {"missing", false, {}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Navigation nav;
    (void)nav.ListPageArrived(1, Ids(100, 3));
    EXPECT_EQ(nav.NextItem(2), std::nullopt);
    EXPECT_TRUE(nav.HasNext(2));
    ASSERT_TRUE(nav.WaitForMore());
    EXPECT_EQ(nav.DueListPage(), 2);
    if (c.arrives) {
      (void)nav.ListPageArrived(2, c.ids);
    } else {
      nav.ListPageFailed(2, true);
    }
    EXPECT_EQ(nav.TakeWaitingStep(2), c.to);
    EXPECT_EQ(nav.AtEnd(), c.atEnd);
    EXPECT_EQ(nav.HasNext(2), !c.atEnd);
    EXPECT_EQ(nav.WaitForMore(), !c.atEnd);
  }
}

// A failure that may pass (no answer) is no end: the next step asks again.
TEST(NavigationTest, TransientFailureOfTheNextPageIsNoEnd) {
  Navigation nav;
  (void)nav.ListPageArrived(1, Ids(100, 3));
  ASSERT_TRUE(nav.WaitForMore());
  nav.ListPageFailed(2, false);
  EXPECT_FALSE(nav.StepWaiting());
  EXPECT_FALSE(nav.AtEnd());
  EXPECT_TRUE(nav.WaitForMore());
  nav.ListPageFailed(2, true);
  nav.LookForMore();  // F5 on the last album
  EXPECT_TRUE(nav.WaitForMore());
}

// Before the first list page there is nothing to step to, and no step waits.
TEST(NavigationTest, NoStepBeforeTheFirstPage) {
  Navigation nav;
  EXPECT_EQ(nav.NextItem(-1), std::nullopt);
  EXPECT_FALSE(nav.WaitForMore());
  EXPECT_EQ(nav.AlbumsViewed(), 0);
}

}  // namespace
}  // namespace gallery
