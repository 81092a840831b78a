// Saving and decoding apart: a save that hangs (a desktop folder on a stopped server) holds up
// neither decoding nor later presses' reports, and each press learns how many saves are ahead.

#include "app/engine/background_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/post_queue.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;

// A save that waits until the test lets it go: what a hung folder looks like from here.
class HeldSave {
 public:
  SaveOutcome operator()(std::string_view) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    return SaveOutcome{SaveOutcome::Kind::kSaved, "/desktop/1.jpg"};
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool released_ = false;
};

TEST(BackgroundWorkTest, HungSaveHoldsUpNoDecodeAndLaterPressesSayTheyWait) {
  PostQueue queue;
  HeldSave held;
  BackgroundWork work(queue.Poster(), 2, [&held](std::string_view b) { return held(b); });
  std::vector<int> ahead;
  int saved = 0;
  for (int press = 0; press < 3; ++press) {
    ahead.push_back(work.SaveInBackground(HeldData::InMemory("x"), [&](SaveOutcome) { ++saved; }));
  }
  EXPECT_EQ(ahead, (std::vector<int>{0, 1, 2}));
  // Decoding goes on while the save hangs: bytes that are no picture come back as an empty one.
  int decoded = 0;
  for (int i = 0; i < 4; ++i) {
    work.DecodeInBackground(
        HeldData::InMemory(std::string("no picture")), 10, 10,
        [&](std::shared_ptr<const DecodedPicture> p) { decoded += p != nullptr; });
  }
  EXPECT_TRUE(queue.RunUntil([&] { return decoded == 4; }, 10s));
  EXPECT_EQ(saved, 0);
  held.Release();
  EXPECT_TRUE(queue.RunUntil([&] { return saved == 3; }, 10s));
  EXPECT_EQ(work.SaveInBackground(HeldData::InMemory("x"), [](SaveOutcome) {}), 0);
}

TEST(BackgroundWorkTest, DecodeThreadsFollowTheMachineWithinBounds) {
  EXPECT_GE(DecodeThreads(), 2u);
  EXPECT_LE(DecodeThreads(), 4u);
}

}  // namespace
}  // namespace gallery
