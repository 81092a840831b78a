// The program's threads meeting: the shared list page, controls called from workers, several
// index runs at once, and a click handled inside another click's page download. These run under
// ThreadSanitizer too (the tsan preset).

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "app/album_display.h"
#include "app/album_index.h"
#include "app/gallery_state.h"
#include "app/headless_controls.h"
#include "app/navigation.h"
#include "platform/event_pump.h"
#include "tests/app/test_site.h"

namespace gallery {
namespace {

using testing::TestSite;

class ThreadedTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalsForTesting(); }
  TestSite site_;
  HeadlessControls controls_;
};

TEST_F(ThreadedTest, ListPageSharedBetweenWritersAndReaders) {
  const Text a(std::string(100000, 'a'));
  const Text b(std::string(50000, 'b'));
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) StoreListPage((i + t) % 2 ? a : b);
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const Text copy = ListPageText();
        if (!(copy == a || copy == b || copy.empty())) torn = true;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(torn);
}

TEST_F(ThreadedTest, ControlsCalledFromWorkers) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 6; ++t) {
    workers.emplace_back([this, t] {
      for (int i = 0; i < 100; ++i) {
        controls_.AddComboItem(Text(std::to_string(t)));
        controls_.SetPicture(kFirstBox + (i % 17), Bytes(std::to_string(t)));
        (void)controls_.GetCurrentItem();
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(controls_.ComboItems().size(), 600u);
  EXPECT_EQ(controls_.PicturesSet(), 600);
}

TEST_F(ThreadedTest, SeveralIndexRunsAtOnce) {
  std::vector<std::string> ids;
  for (int i = 0; i < 25; ++i) ids.push_back(std::to_string(100 + i));
  std::vector<std::thread> runs;
  for (int r = 0; r < 5; ++r) runs.emplace_back([this] { LoadAlbumIndex(controls_); });
  StoreListPage(Text(TestSite::ListPage(ids)));  // the runs wait for the first list page
  for (std::thread& r : runs) r.join();
  std::map<Text, int> counts;
  for (const Text& item : controls_.ComboItems()) ++counts[item];
  EXPECT_EQ(counts.size(), 25u);
  for (const auto& [id, count] : counts) EXPECT_EQ(count, 5) << id.str();
}

// The start-up worker and the window thread download at the same time through the process's
// connection pool: each thread's boxes get their own album's pictures, and the two threads never
// need more than a connection each.
TEST_F(ThreadedTest, StartupWorkerAndWindowThreadShareTheConnectionPool) {
  site_.Put("/gexingqqziyuan/touxiang/", TestSite::ListPage({"1"}));
  site_.PutAlbum("1", 18);
  site_.PutAlbum("2", 18);
  constexpr int kRounds = 4;
  HeadlessControls window;
  std::thread startup([this] {
    for (int i = 0; i < kRounds; ++i) LoadStartupAlbum(controls_);
  });
  for (int i = 0; i < kRounds; ++i) ShowAlbum(window, "2", false);
  startup.join();
  for (int box = kFirstBox; box < kFirstBox + 17; ++box) {
    EXPECT_EQ(controls_.GetPicture(box), Bytes("picture 1-" + std::to_string(box)));
    EXPECT_EQ(window.GetPicture(box), Bytes("picture 2-" + std::to_string(box)));
  }
  EXPECT_EQ(controls_.PicturesSet() + window.PicturesSet(), 2 * 17 * kRounds);
  EXPECT_EQ(site_.Targets().size(), 2u * 18 * kRounds + kRounds);
  EXPECT_LE(site_.Connections(), 2);
}

// The pump a window installs, standing in for a click on "下一页" that arrives while the first
// click's page download lets pending events run.
HeadlessControls* clickTarget = nullptr;
std::atomic<bool> clicked{false};

TEST_F(ThreadedTest, ClickDuringAPageDownloadRunsInsideTheFirst) {
  StoreListPage(Text(TestSite::ListPage({"1", "2", "3"})));
  LoadAlbumIndex(controls_);
  site_.PutAlbum("2", 18);
  site_.PutAlbum("3", 18);
  clickTarget = &controls_;
  clicked = false;
  platform::InstallEventPump([](bool includeUserInput) {
    if (includeUserInput && !clicked.exchange(true)) NextAlbum(*clickTarget);
  });
  NextAlbum(controls_);
  platform::InstallEventPump(nullptr);
  EXPECT_EQ(AlbumsViewed(), 2);
  EXPECT_EQ(controls_.GetCurrentItem(), 2);
  EXPECT_EQ(site_.Count("/gexing/2.html"), 1);
  EXPECT_EQ(site_.Count("/gexing/3.html"), 1);
  // The inner click showed album 3 to its end; the outer one then set album 2's pictures.
  EXPECT_EQ(controls_.GetPicture(18), Bytes(std::string("picture 2-18")));
}

}  // namespace
}  // namespace gallery
