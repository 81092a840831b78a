// The album logic (index, display, navigation) over headless controls and a loopback site.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/album_display.h"
#include "app/album_index.h"
#include "app/gallery_state.h"
#include "app/headless_controls.h"
#include "app/navigation.h"
#include "tests/app/test_site.h"

namespace gallery {
namespace {

using testing::TestSite;

std::vector<std::string> Ids(int first, int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(std::to_string(first + i));
  return ids;
}

Bytes Picture(const std::string& name) { return Bytes("picture " + name); }

class AlbumLogicTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalsForTesting(); }

  // Waits (bounded) until the combo box holds `count` items.
  void WaitForItems(int count) {
    for (int i = 0; i < 500 && static_cast<int>(controls_.ComboItems().size()) < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  TestSite site_;
  HeadlessControls controls_;
};

TEST_F(AlbumLogicTest, StartupShowsTheFirstAlbumOfTheFirstListPage) {
  site_.Put("/gexingqqziyuan/touxiang/", TestSite::ListPage(Ids(100, 25)));
  site_.PutAlbum("100", 18);
  LoadStartupAlbum(controls_);
  EXPECT_NE(ListPageText().view().find("/gexing/124.html"), std::string_view::npos);
  for (int box = kFirstBox; box <= kLastBox; ++box) {
    EXPECT_EQ(controls_.GetPicture(box), Picture("100-" + std::to_string(box))) << box;
  }
  EXPECT_EQ(site_.Count("/pics/100-1.jpg"), 0);  // source 1 has no box
  EXPECT_TRUE(controls_.ComboItems().empty());   // the start-up worker does not index
}

TEST_F(AlbumLogicTest, IndexRunsAppendEveryLinkEachTime) {
  StoreListPage(Text(TestSite::ListPage(Ids(100, 25))));
  for (int run = 0; run < 3; ++run) LoadAlbumIndex(controls_);
  const std::vector<Text> items = controls_.ComboItems();
  ASSERT_EQ(items.size(), 75u);
  EXPECT_EQ(items[0], Text("100"));
  EXPECT_EQ(items[24], Text("124"));
  EXPECT_EQ(items[25], Text("100"));
}

TEST_F(AlbumLogicTest, IndexEdgeCases) {
  struct Case {
    const char* name;
    std::string page;
    std::vector<Text> want;
  } cases[] = {
      {"empty list page", "", {}},
      // Case is ignored by the pattern but not by the removals, so the capitalised prefix stays.
      {"capitalised prefix",
       "<LI> <A HREF=\"/gexing/7.html\" title=\"",
       {"<LI> <A HREF=\"/gexing/7"}},
      {"link split by a line break", "<li> <a href=\"/gexing/7\n.html\" title=\"", {}},
      {"id holding the suffix text loses it",
       "<li> <a href=\"/gexing/a.html\" title=\"b.html\" title=\"",
       {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessControls controls;
    StoreListPage(Text(c.page));
    LoadAlbumIndex(controls);
    EXPECT_EQ(controls.ComboItems(), c.want);
  }
}

TEST_F(AlbumLogicTest, ForeignSources) {
  struct Case {
    const char* name;
    int foreign;
    bool stopAtForeign;
    int firstNew, lastNew;  // boxes that get the new album
    int skipped;            // box that keeps its old picture inside that range (0: none)
  } cases[] = {
      {"source 5 foreign, stop", 5, true, 2, 4, 0},
      {"source 5 foreign, skip", 5, false, 2, 18, 5},
      {"source 1 foreign, stop", 1, true, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessControls controls;
    site_.PutAlbum("old", 18);
    site_.PutAlbum("new", 18, c.foreign);
    ShowAlbum(controls, "old", true);
    ShowAlbum(controls, "new", c.stopAtForeign);
    for (int box = kFirstBox; box <= kLastBox; ++box) {
      const bool isNew = box >= c.firstNew && box <= c.lastNew && box != c.skipped;
      EXPECT_EQ(controls.GetPicture(box), Picture((isNew ? "new-" : "old-") + std::to_string(box)))
          << box;
    }
  }
}

TEST_F(AlbumLogicTest, SourceCounts) {
  site_.PutAlbum("thirty", 30);
  ShowAlbum(controls_, "thirty", true);
  EXPECT_EQ(controls_.PicturesSet(), 17);
  EXPECT_EQ(site_.Count("/pics/thirty-19.jpg"), 0);
  EXPECT_EQ(site_.Count("/pics/thirty-30.jpg"), 0);

  // Ten sources after seventeen: boxes 11 … 18 keep the earlier album.
  HeadlessControls controls;
  site_.PutAlbum("seventeen", 18);
  site_.PutAlbum("ten", 10);
  ShowAlbum(controls, "seventeen", true);
  ShowAlbum(controls, "ten", true);
  EXPECT_EQ(controls.GetPicture(10), Picture("ten-10"));
  EXPECT_EQ(controls.GetPicture(11), Picture("seventeen-11"));

  HeadlessControls single;
  site_.PutAlbum("one", 1);
  ShowAlbum(single, "one", true);
  EXPECT_EQ(single.PicturesSet(), 0);

  ShowAlbum(single, "", true);  // the empty id still asks for its page
  EXPECT_EQ(site_.Count("/gexing/.html"), 1);
}

TEST_F(AlbumLogicTest, PagingRuleLoadsListPagesAtTheRightClicks) {
  site_.Put("/gexingqqziyuan/touxiang/", TestSite::ListPage(Ids(100, 25)));
  site_.Put("/gexingqqziyuan/touxiang/index_2.html", TestSite::ListPage(Ids(200, 25)));
  site_.Put("/gexingqqziyuan/touxiang/index_3.html", TestSite::ListPage(Ids(300, 25)));
  LoadStartupAlbum(controls_);
  LoadAlbumIndex(controls_);
  controls_.SetButtonDisabled(Button::kPrevious, true);

  NextAlbum(controls_);
  EXPECT_FALSE(controls_.ButtonDisabled(Button::kPrevious));
  EXPECT_EQ(controls_.GetCurrentItem(), 1);  // from no selection to item 1
  EXPECT_EQ(AlbumsViewed(), 1);
  EXPECT_EQ(site_.Count("/gexing/101.html"), 1);

  for (int click = 2; click <= 23; ++click) NextAlbum(controls_);
  EXPECT_EQ(site_.Count("/gexingqqziyuan/touxiang/index_2.html"), 0);
  NextAlbum(controls_);  // the 24th
  EXPECT_EQ(controls_.GetCurrentItem(), 24);
  EXPECT_EQ(site_.Count("/gexingqqziyuan/touxiang/index_2.html"), 1);
  WaitForItems(50);
  NextAlbum(controls_);  // the 25th shows the first album of page 2
  EXPECT_EQ(controls_.GetComboText(), Text("200"));

  for (int click = 26; click <= 48; ++click) NextAlbum(controls_);
  EXPECT_EQ(site_.Count("/gexingqqziyuan/touxiang/index_3.html"), 0);
  NextAlbum(controls_);  // the 49th
  EXPECT_EQ(site_.Count("/gexingqqziyuan/touxiang/index_3.html"), 1);
  WaitForItems(75);
  EXPECT_EQ(controls_.ComboItems().size(), 75u);
}

// List page 2 does not arrive at the 24th click (the server answers 404): the stored page stays
// and no index run starts. It stays due, so the 25th click asks again, and the 26th, once the
// server has it, stores and indexes it. Page 3 is still due at the 49th click as always.
TEST_F(AlbumLogicTest, FailedListPageStaysDueUntilItArrives) {
  const std::string page2 = "/gexingqqziyuan/touxiang/index_2.html";
  const std::string page3 = "/gexingqqziyuan/touxiang/index_3.html";
  site_.Put("/gexingqqziyuan/touxiang/", TestSite::ListPage(Ids(100, 25)));
  site_.Put(page3, TestSite::ListPage(Ids(300, 25)));
  LoadStartupAlbum(controls_);
  LoadAlbumIndex(controls_);
  const Text page1 = ListPageText();

  for (int click = 1; click <= 24; ++click) NextAlbum(controls_);
  EXPECT_EQ(site_.Count(page2), 1);
  EXPECT_EQ(ListPageText(), page1);
  NextAlbum(controls_);  // the 25th: asked for again, still missing
  EXPECT_EQ(site_.Count(page2), 2);
  EXPECT_EQ(ListPageText(), page1);
  EXPECT_EQ(controls_.ComboItems().size(), 25u);  // no index run was started

  site_.Put(page2, TestSite::ListPage(Ids(200, 25)));
  NextAlbum(controls_);  // the 26th brings it
  EXPECT_EQ(site_.Count(page2), 3);
  WaitForItems(50);
  ASSERT_EQ(controls_.ComboItems().size(), 50u);
  EXPECT_EQ(controls_.ComboItems()[25], Text("200"));
  NextAlbum(controls_);  // no page is due any more
  EXPECT_EQ(site_.Count(page2), 3);

  for (int click = 28; click <= 48; ++click) NextAlbum(controls_);
  EXPECT_EQ(site_.Count(page3), 0);
  NextAlbum(controls_);  // the 49th
  EXPECT_EQ(AlbumsViewed(), 49);
  EXPECT_EQ(site_.Count(page3), 1);
  WaitForItems(75);
  EXPECT_EQ(controls_.ComboItems().size(), 75u);
}

TEST_F(AlbumLogicTest, FailedFirstListPageIsAskedForAgain) {
  const std::string page1 = "/gexingqqziyuan/touxiang/";
  LoadStartupAlbum(controls_);  // the site has no list page yet: 404
  LoadAlbumIndex(controls_);
  EXPECT_TRUE(controls_.ComboItems().empty());

  NextAlbum(controls_);  // still missing
  EXPECT_EQ(site_.Count(page1), 2);
  site_.Put(page1, TestSite::ListPage(Ids(100, 25)));
  NextAlbum(controls_);  // brings it, and its index run appends its ids
  EXPECT_EQ(site_.Count(page1), 3);
  WaitForItems(25);
  ASSERT_EQ(controls_.ComboItems().size(), 25u);
  EXPECT_EQ(controls_.ComboItems()[0], Text("100"));
  NextAlbum(controls_);  // no longer due
  EXPECT_EQ(site_.Count(page1), 3);
}

TEST_F(AlbumLogicTest, NavigationAtTheEnds) {
  StoreListPage(Text(TestSite::ListPage({"1", "2"})));
  LoadAlbumIndex(controls_);
  site_.PutAlbum("1", 3);
  site_.PutAlbum("2", 3);

  NextAlbum(controls_);
  NextAlbum(controls_);  // on the last item: it stays, and is shown again
  EXPECT_EQ(controls_.GetCurrentItem(), 1);
  EXPECT_EQ(site_.Count("/gexing/2.html"), 2);
  EXPECT_EQ(AlbumsViewed(), 2);

  PreviousAlbum(controls_);
  EXPECT_EQ(controls_.GetCurrentItem(), 0);
  PreviousAlbum(controls_);  // from item 0 the selection goes, and the empty id is shown
  EXPECT_EQ(controls_.GetCurrentItem(), -1);
  EXPECT_EQ(site_.Count("/gexing/.html"), 1);
  PreviousAlbum(controls_);
  EXPECT_EQ(controls_.GetCurrentItem(), -1);
  EXPECT_EQ(AlbumsViewed(), 2);  // only "下一页" counts
  EXPECT_FALSE(controls_.ButtonDisabled(Button::kPrevious));
}

TEST_F(AlbumLogicTest, NextWithAnEmptyComboBox) {
  NextAlbum(controls_);
  EXPECT_EQ(controls_.GetCurrentItem(), -1);
  EXPECT_EQ(site_.Count("/gexing/.html"), 1);
}

// The start-up worker's first list page does not arrive (the connection is dropped): the index
// run that waits for it ends as soon as that fetch has, with nothing to add.
TEST_F(AlbumLogicTest, FirstIndexRunEndsWhenTheFirstListPageFails) {
  LoopbackServer dropping([](const RecordedRequest&) { return Reply{}; });
  SetSiteForTesting({Text(dropping.Url("")), Text(dropping.Url("/pics/"))});
  std::thread early([this] { LoadAlbumIndex(controls_); });
  LoadStartupAlbum(controls_);
  early.join();
  EXPECT_TRUE(controls_.ComboItems().empty());
  EXPECT_EQ(ListPageText(), Text());
}

// The window is activated, and starts an index run, while the start-up worker still fetches the
// first list page: that run must index the page once it is stored, not find nothing.
TEST_F(AlbumLogicTest, FirstIndexRunWaitsForTheFirstListPage) {
  std::thread early([this] { LoadAlbumIndex(controls_); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(controls_.ComboItems().empty());
  StoreListPage(Text(TestSite::ListPage(Ids(100, 25))));
  early.join();
  EXPECT_EQ(controls_.ComboItems().size(), 25u);
}

}  // namespace
}  // namespace gallery
