/*
 * Tests AnimationPlayer on Qt's offscreen platform, feeding it small animated GIFs whose frames
 * each carry a red band at a different place. Each test builds a player whose work runs at once
 * and whose result comes back through the event loop, then turns the loop with WaitFor until
 * frames arrive or the player stops. The tests check frame order, when the player stops, and that
 * the FrameBudget is never exceeded and is given back in full.
 */
#include "app/window/animation_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <vector>

#include "app/pictures/frame_reader.h"
#include "tests/app/window/offscreen_app.h"
#include "tools/picture_encode.h"

namespace gallery {
namespace {

// Which frame of EncodeAnimatedGif(40, 10, 4, …) a picture is: where its red band starts, in
// tenths of the width.
int BandFrame(const DecodedPicture& picture) {
  // Only the first pixel row is scanned, and the first strongly red pixel decides the frame: for a
  // width of 40, a band starting at x = 20 gives 20 * 4 / 40 = 2.
  for (int x = 0; x < picture.width; ++x) {
    const std::uint8_t* p = &picture.rgba[static_cast<std::size_t>(x) * 4];
    if (p[0] > 200 && p[1] < 60) return x * 4 / picture.width;
  }
  // No red pixel in the first row gives -1, which matches no expected frame.
  return -1;
}

class AnimationPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureOffscreenApplication(); }

  AnimationContext Context(FrameBudget& budget) {
    // The work runs at once; its result comes back through the event loop, as from a worker.
    return {&clock_, &budget, [](std::function<void()> work, std::function<void()> then) {
              work();
              // A zero-delay timer queues the continuation, so it never runs inside the player's
              // own call.
              QTimer::singleShot(0, std::move(then));
            }};
  }
  // Turns the event loop until done() holds, for at most ten seconds.
  static bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // Each turn waits at most 5 ms for events, so done() is checked again often.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // After the deadline, done() is checked once more, so a result that came on the last turn
    // still counts.
    return done();
  }

  AnimationClock clock_;
};

TEST_F(AnimationPlayerTest, PlaysFramesInOrderWithinItsBudget) {
  const auto gif = HeldData::InMemory(EncodeAnimatedGif(40, 10, 4, 2));
  const std::size_t frameBytes = 40 * 10 * 4;
  // The second case's budget fits the reader plus two 1600-byte frames, too little to keep all
  // four frames.
  const std::size_t readerBytes = OpenFrames(gif, 40, 10)->HeldBytes();
  struct Case {
    const char* name;
    std::size_t budget;
    bool fromMemory;
  };
  for (const Case& c :
       {Case{"every frame kept", 1u << 20, true},
        Case{"frames decoded as they come round", readerBytes + 2 * frameBytes, false}}) {
    SCOPED_TRACE(c.name);
    FrameBudget budget(c.budget);
    std::vector<int> shown;
    {
      AnimationPlayer player(gif, QSize(40, 10), Context(budget),
                             [&](const auto& frame) { shown.push_back(BandFrame(*frame)); });
      // Ten frames cover two full rounds plus two frames, enough to show the order repeating.
      ASSERT_TRUE(WaitFor([&] { return shown.size() >= 10; }));
      EXPECT_EQ(player.PlaysFromMemory(), c.fromMemory);
      EXPECT_FALSE(player.Stopped());
      EXPECT_LE(budget.taken(), c.budget);
    }
    // Destroying the player must return everything it took from the budget.
    EXPECT_EQ(budget.taken(), 0u);  // everything given back
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i % 4));
  }
}

TEST_F(AnimationPlayerTest, StopsOnTheLastFrameAfterItsPlays) {
  const auto gif = HeldData::InMemory(EncodeAnimatedGif(40, 10, 4, 2, 2));
  FrameBudget budget;
  std::vector<int> shown;
  AnimationPlayer player(gif, QSize(40, 10), Context(budget),
                         [&](const auto& frame) { shown.push_back(BandFrame(*frame)); });
  ASSERT_TRUE(WaitFor([&] { return player.Stopped(); }));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(BandFrame(*player.frame()), 3);
}

TEST_F(AnimationPlayerTest, ABudgetTooSmallForTheReaderLeavesTheFrameStanding) {
  // 64 bytes is below even one 1600-byte frame.
  FrameBudget budget(64);
  bool shown = false;
  AnimationPlayer player(HeldData::InMemory(EncodeAnimatedGif(40, 10, 4, 2)), QSize(40, 10),
                         Context(budget), [&](const auto&) { shown = true; });
  ASSERT_TRUE(WaitFor([&] { return player.Stopped(); }));
  EXPECT_FALSE(shown);
  EXPECT_EQ(budget.taken(), 0u);
}

TEST_F(AnimationPlayerTest, AStillPictureIsNoAnimation) {
  FrameBudget budget;
  AnimationPlayer player(HeldData::InMemory(EncodeAnimatedGif(40, 10, 1, 2)), QSize(40, 10),
                         Context(budget), [](const auto&) { FAIL(); });
  ASSERT_TRUE(WaitFor([&] { return player.Stopped(); }));
}

}  // namespace
}  // namespace gallery
