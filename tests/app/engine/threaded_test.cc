// Where threads meet: many workers sharing the transfer loop, cancelling transfers from another
// thread, the engine navigating while its workers deliver, and the engine going away in the
// middle of downloads. These run under ThreadSanitizer too (the tsan preset).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "tests/app/engine/engine_fixture.h"
#include "tools/loopback_server.h"
#include "web/curl_loop.h"
#include "web/transfer.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;
using testing::TestSite;

TEST(TransferLoopTest, ManyThreadsFetchAtOnce) {
  LoopbackServer server([](const RecordedRequest& r) {
    std::this_thread::sleep_for(50ms);
    return MakeReply("200 OK", {}, "body of " + r.target);
  });
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i) {
        std::string path = "/t";  // built in steps: GCC 12 warns wrongly on a + chain here
        path += std::to_string(t * 10 + i);
        right += WinInetFetch(Text(server.Url(path))) == Bytes("body of " + path);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(right, 64);
}

// A transfer the server never answers ends as soon as another thread cancels it: it leaves the
// loop at once, and its completion says so.
TEST(TransferLoopTest, CancelFromAnotherThread) {
  LoopbackServer server([](const RecordedRequest&) { return Reply{"", 30000}; });
  std::promise<TransferResult> ended;
  TransferRequest request;
  request.url = server.Url("/never");
  const TransferHandle handle =
      StartTransfer(std::move(request), [&](TransferResult r) { ended.set_value(std::move(r)); });
  std::thread canceller([&] {
    // Once the request is there, so that the cancel meets a transfer under way.
    while (server.requests().empty()) std::this_thread::sleep_for(1ms);
    handle.Cancel();
  });
  std::future<TransferResult> result = ended.get_future();
  // Without the cancel this would take the server's 30 s.
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  canceller.join();
  const TransferResult r = result.get();
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.Fault(), TransferFault::kCancelled);
}

// Stopping the loop ends every transfer, also one handed over a moment before, which the loop
// has not put on its multi handle yet; each completion runs once, and a transfer started after
// the stop ends at once. In a child process: the loop is the process's.
TEST(TransferLoopDeathTest, StopRightAfterHandOverEndsEverything) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LoopbackServer server([](const RecordedRequest&) { return Reply{"", 30000}; });
        std::atomic<int> ended{0};
        for (int i = 0; i < 20; ++i) {
          TransferRequest request;
          request.url = server.Url("/never");
          StartTransfer(std::move(request), [&](TransferResult r) { ended += r.cancelled; });
        }
        StopCurlLoop();
        TransferRequest late;
        late.url = server.Url("/late");
        StartTransfer(std::move(late), [&](TransferResult r) { ended += r.cancelled; });
        // Without exit handlers: the server's threads still run, and OpenSSL's cleanup at exit
        // would free the locks they use (ThreadSanitizer saw it, now and then).
        std::_Exit(ended == 21 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

class ThreadedTest : public testing::EngineFixture {};

// Steps in every direction while the workers deliver; it ends on the album chosen last, whole.
TEST_F(ThreadedTest, NavigatingWhileWorkersDeliver) {
  PutSite(8);
  Start(Settings(true));
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  site_.SetPictureDelay(20);
  for (int round = 0; round < 3; ++round) {
    engine_->NextAlbum();
    queue_.RunUntil([] { return false; }, 30ms);
    engine_->NextAlbum();
    engine_->PreviousAlbum();
    queue_.RunUntil([] { return false; }, 10ms);
    engine_->ChooseAlbum(6);
    engine_->ReloadAlbum();
  }
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("106"); }));
}

// The engine goes while the server holds every picture request: every transfer ends, the
// workers return, and results already handed back do nothing when they run afterwards.
TEST_F(ThreadedTest, EngineGoesInTheMiddleOfDownloads) {
  site_.Put(testing::kFirstList, TestSite::ListPage({"100"}));
  site_.PutAlbum("100", 18);
  for (int n = 2; n <= 18; ++n) {
    site_.FailNext("/pics/100-" + std::to_string(n) + ".jpg", {Reply{"", 30000}});
  }
  Start(Settings());
  // List page, album page, and a picture on each of the six connections.
  ASSERT_TRUE(RunUntil([&] { return site_.RequestCount() == 8; }));
  const auto before = std::chrono::steady_clock::now();
  engine_.reset();
  // Generous: the server would hold the transfers for 30 s.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
  queue_.RunPending();
}

}  // namespace
}  // namespace gallery
