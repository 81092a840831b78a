#pragma once

// An album engine over headless controls and a loopback site, for tests: the test thread plays
// the window thread and runs what the workers hand back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/album_engine.h"
#include "tests/app/engine/test_site.h"
#include "tools/headless_controls.h"
#include "tools/post_queue.h"

namespace gallery::testing {

using namespace std::chrono_literals;

inline const std::string kFirstList = "/gexingqqziyuan/touxiang/";
inline std::string ListPath(int n) {
  return "/gexingqqziyuan/touxiang/index_" + std::to_string(n) + ".html";
}

inline std::vector<std::string> Ids(int first, int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(std::to_string(first + i));
  return ids;
}

inline std::string PictureBody(const std::string& id, int n) {
  return "picture " + id + "-" + std::to_string(n);
}

class EngineFixture : public ::testing::Test {
 protected:
  // Retries come quickly here; the delays themselves are the policy's business.
  EngineSettings Settings(bool prefetch = false, int connections = 6) {
    EngineSettings s;
    s.site = site_.Site();
    s.prefetch = prefetch;
    s.connectionsPerHost = connections;
    s.retry.delays = {20ms, 40ms};
    return s;
  }

  void Start(EngineSettings settings) {
    engine_ = std::make_unique<AlbumEngine>(controls_, std::move(settings), work_);
    engine_->HandleWindowCreated();
  }

  // A site with list page 1 (albums 100 … 124) and albums of 18 sources.
  void PutSite(int albums = 25) {
    site_.Put(kFirstList, TestSite::ListPage(Ids(100, 25)));
    for (const std::string& id : Ids(100, albums)) site_.PutAlbum(id, 18);
  }

  // Runs what the workers hand back until done() holds (ten seconds at most), checking after
  // every batch that the grid never shows a picture of an album other than the one on screen.
  bool RunUntil(const std::function<bool()>& done) {
    return queue_.RunUntil(
        [&] {
          CheckGridBelongsToShownAlbum();
          return done();
        },
        10s);
  }

  void CheckGridBelongsToShownAlbum() {
    const std::optional<Text> shown = engine_->ShownAlbum();
    for (int box = kFirstBox; box <= kLastBox; ++box) {
      const BoxContent c = controls_.Box(box);
      // Only the pictures PutAlbum made say which album they belong to.
      if (c.state != BoxState::kPicture || c.bytes->view().rfind("picture ", 0) != 0) continue;
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(c.bytes->view().rfind("picture " + shown->str() + "-", 0), 0u)
          << "box " << box << " shows " << c.bytes->view() << " under album " << shown->str();
    }
  }

  // Every box in its final state for the album on screen.
  bool Settled() {
    const std::optional<Text> shown = engine_->ShownAlbum();
    if (!shown) return false;
    const StoredAlbum* album = engine_->Store().Find(*shown);
    if (!album || album->page == StoredAlbum::Page::kLoading || album->refreshing > 0) return false;
    if (album->page == StoredAlbum::Page::kFailed) return true;
    for (int box = kFirstBox; box <= kLastBox; ++box) {
      if (controls_.Box(box).state == BoxState::kLoading) return false;
    }
    return true;
  }

  bool ShowsAlbum(const std::string& id, int sources = 18) {
    if (engine_->ShownAlbum() != Text(id) || !Settled()) return false;
    for (int box = kFirstBox; box <= std::min(sources, kLastBox); ++box) {
      if (controls_.GetPicture(box) != Bytes(PictureBody(id, box))) return false;
    }
    return true;
  }

  TestSite site_;
  HeadlessControls controls_;
  PostQueue queue_;
  BackgroundWork work_{queue_.Poster()};
  std::unique_ptr<AlbumEngine> engine_;  // goes first, while the rest still exists
};

}  // namespace gallery::testing
