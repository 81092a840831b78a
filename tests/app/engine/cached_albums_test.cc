// The album engine with a disk cache, over a loopback site: albums seen before come back after a
// restart as HTTP's rules allow, a site that cannot be reached shows what was stored and says so,
// and F5 never throws away what is shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/engine/album_engine.h"
#include "tests/app/engine/engine_fixture.h"
#include "tests/scoped_temp_dir.h"
#include "text/gbk_literal.h"
#include "web/disk_cache.h"

namespace gallery {
namespace {

using testing::EngineFixture;
using testing::kFirstList;
using testing::PictureBody;

bool Contains(const Text& text, const char* words) {
  return text.view().find(GbkLiteral(words).view()) != std::string_view::npos;
}

class CachedAlbumsTest : public EngineFixture {
 protected:
  EngineSettings CachedSettings() {
    EngineSettings settings = Settings();
    settings.cache = DiskCache::Open(folder_.path(), 64 << 20);
    return settings;
  }

  // The program closed and started again: a new engine over the same cache folder.
  void Restart(EngineSettings settings) {
    engine_.reset();
    controls_.Clear();
    Start(std::move(settings));
  }

  bool ShowsWholeAlbum(const std::string& id) {
    return ShowsAlbum(id) && controls_.Box(18).state == BoxState::kPicture;
  }

  testing::ScopedTempDir folder_;
};

// A large picture goes from the wire into the cache's folder and is held mapped from there, not
// in memory; after restarts, each asking the site about it (304), it is still the entry it was,
// checked whole, and its bytes are what the site sent.
TEST_F(CachedAlbumsTest, LargePicturesAreHeldFromTheCacheFolder) {
  PutSite(2);
  site_.SetCaching({"Cache-Control: no-cache"}, true);
  const std::string target = "/pics/100-7.jpg";
  const std::string large = PictureBody("100", 7) + std::string(kMappedBodyBytes, 'x');
  site_.Put(target, large);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    if (run == 0) {
      Start(CachedSettings());
    } else {
      Restart(CachedSettings());
    }
    ASSERT_TRUE(RunUntil([&] {
      return engine_->ShownAlbum() == Text("100") && controls_.Box(7).state == BoxState::kPicture &&
             controls_.Box(6).state == BoxState::kPicture;
    }));
    const BoxContent big = controls_.Box(7);
    EXPECT_EQ(big.bytes->MemoryBytes(), 0u);
    EXPECT_EQ(big.bytes->path().rfind(folder_.path() + "/bodies/", 0), 0u) << big.bytes->path();
    EXPECT_EQ(controls_.GetPicture(7), Bytes(large));
    EXPECT_GT(controls_.Box(6).bytes->MemoryBytes(), 0u);  // a small one stays in memory
  }
  const std::vector<std::string> targets = site_.Targets();
  const auto asked = std::count(targets.begin(), targets.end(), target);
  EXPECT_EQ(asked - site_.ConditionalCount(target), 1);
}

// Without a disk cache, a large picture waits in a file of no name: held mapped, not in memory,
// and nothing left in the folder.
TEST_F(CachedAlbumsTest, WithoutACacheLargePicturesAreHeldFromFilesOfNoName) {
  PutSite(2);
  const std::string large = PictureBody("100", 7) + std::string(kMappedBodyBytes, 'x');
  site_.Put("/pics/100-7.jpg", large);
  EngineSettings settings = Settings();
  settings.spoolFolder = folder_.path() + "/";
  Start(std::move(settings));
  ASSERT_TRUE(RunUntil([&] {
    return engine_->ShownAlbum() == Text("100") && controls_.Box(7).state == BoxState::kPicture;
  }));
  EXPECT_EQ(controls_.Box(7).bytes->MemoryBytes(), 0u);
  EXPECT_EQ(controls_.GetPicture(7), Bytes(large));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(CachedAlbumsTest, FreshCopiesShowAfterARestartWithoutARequest) {
  PutSite(2);
  site_.SetCaching({"Cache-Control: max-age=3600"}, false);
  Start(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));
  const int requests = site_.RequestCount();

  Restart(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));
  EXPECT_EQ(site_.RequestCount(), requests);
  EXPECT_EQ(controls_.GetPicture(7), Bytes(PictureBody("100", 7)));
  EXPECT_EQ(controls_.Status(), GbkLiteral("相册 100"));
}

TEST_F(CachedAlbumsTest, StaleCopiesAreAskedAboutAndA304ShowsThem) {
  PutSite(2);
  site_.SetCaching({"Cache-Control: no-cache"}, true);
  Start(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));

  Restart(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));
  EXPECT_EQ(site_.ConditionalCount(kFirstList), 1);
  EXPECT_EQ(site_.ConditionalCount("/gexing/100.html"), 1);
  EXPECT_EQ(site_.ConditionalCount("/pics/100-9.jpg"), 1);
  EXPECT_EQ(controls_.GetPicture(9), Bytes(PictureBody("100", 9)));
}

// The site gone: the list page and the album come from the cache, each asked for once, and the
// status line says that this is a stored copy. F5 asks the site again.
TEST_F(CachedAlbumsTest, UnreachableSiteShowsTheStoredCopyAndSaysSo) {
  PutSite(2);
  site_.SetCaching({"Cache-Control: no-cache"}, true);
  Start(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));
  const int before = site_.Count("/pics/100-4.jpg");

  site_.SetDown(true);
  Restart(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100") && Settled(); }));
  EXPECT_EQ(controls_.GetPicture(4), Bytes(PictureBody("100", 4)));
  EXPECT_TRUE(Contains(controls_.Status(), "存下的副本")) << controls_.Status().str();
  EXPECT_EQ(site_.Count("/pics/100-4.jpg"), before + 1);  // no retries
  EXPECT_EQ(controls_.ComboItems().size(), 25u);

  const int asked = site_.Count("/gexing/100.html");
  engine_->ReloadAlbum();
  ASSERT_TRUE(RunUntil([&] { return site_.Count("/gexing/100.html") == asked + 1 && Settled(); }));
  ASSERT_TRUE(RunUntil([&] { return Contains(controls_.Status(), "无法刷新"); }));
  EXPECT_EQ(controls_.Box(4).state, BoxState::kPicture);
}

// A picture that was never stored fails offline, and the status line says so beside the rest.
TEST_F(CachedAlbumsTest, UnreachableSiteNamesThePicturesItCouldNotShow) {
  PutSite(2);
  site_.SetCaching({"Cache-Control: no-cache"}, true);
  site_.FailNext("/pics/100-5.jpg", {MakeReply("404 Not Found", {}, "gone")});
  Start(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return Settled() && controls_.Box(5).state == BoxState::kFailed; }));

  site_.SetDown(true);
  Restart(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return Settled() && controls_.Box(5).state == BoxState::kFailed; }));
  EXPECT_EQ(controls_.Box(6).state, BoxState::kPicture);
  EXPECT_TRUE(Contains(controls_.Status(), "存下的副本, 1 张图片未能载入 (F5 重试)"))
      << controls_.Status().str();
}

// F5 with the site down keeps a fully loaded album on screen and in memory, and says that it
// could not be refreshed; stepping away and back shows it whole.
TEST_F(CachedAlbumsTest, FailedReloadKeepsTheAlbum) {
  PutSite(3);
  Start(Settings());  // no disk cache: what is kept in memory must hold by itself
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));
  site_.SetDown(true);
  engine_->ReloadAlbum();
  EXPECT_EQ(controls_.Box(2).state, BoxState::kPicture);
  ASSERT_TRUE(RunUntil([&] { return Contains(controls_.Status(), "无法刷新"); }));
  EXPECT_TRUE(ShowsWholeAlbum("100"));
  EXPECT_EQ(controls_.GetPicture(2), Bytes(PictureBody("100", 2)));

  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  engine_->PreviousAlbum();
  EXPECT_TRUE(ShowsWholeAlbum("100"));
}

// F5 asks even about copies that are still fresh; what the site says replaces what is shown.
TEST_F(CachedAlbumsTest, ReloadAsksAboutFreshCopiesAndTakesWhatChanged) {
  PutSite(2);
  site_.SetCaching({"Cache-Control: max-age=3600"}, true);
  Start(CachedSettings());
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("100"); }));
  site_.Put("/pics/100-3.jpg", "picture 100-3 again");
  engine_->ReloadAlbum();
  ASSERT_TRUE(RunUntil(
      [&] { return controls_.GetPicture(3) == Bytes(std::string("picture 100-3 again")); }));
  EXPECT_EQ(site_.ConditionalCount("/pics/100-3.jpg"), 1);
  ASSERT_TRUE(RunUntil([&] { return controls_.Status() == GbkLiteral("相册 100"); }));
  EXPECT_EQ(controls_.GetPicture(5), Bytes(PictureBody("100", 5)));
}

TEST_F(CachedAlbumsTest, StartAlbumOpensInsteadOfTheFirstAndIsSelected) {
  PutSite(10);
  EngineSettings settings = Settings();
  settings.startAlbum = Text("105");
  Start(settings);
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("105"); }));
  EXPECT_EQ(controls_.GetCurrentItem(), 5);
  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsWholeAlbum("106"); }));
  EXPECT_EQ(site_.Count("/gexing/100.html"), 0);
}

}  // namespace
}  // namespace gallery
