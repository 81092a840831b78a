#include "platform/library/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/library/event_pump.h"

namespace gallery {
namespace {

// Waits up to ten seconds for value to stop being `from`; a detached thread gives no other sign.
int WaitForChange(const std::atomic<int>& value, int from) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (value.load() == from && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return value.load();
}

// Its first three lines are the example in threads.h, word for word.
TEST(StartThreadTest, RunsRoutineWithParameter) {
  auto done = std::make_shared<std::atomic<int>>(0);
  const bool started = StartThread([done](int n) { done->store(n); }, 7);
  // once the thread has run, *done is 7
  ASSERT_TRUE(started);
  EXPECT_EQ(WaitForChange(*done, 0), 7);
}

TEST(StartThreadTest, HandleDefaultParameterAndEmptyRoutine) {
  // Shared ownership: the detached thread may outlive this test if it fails.
  auto seen = std::make_shared<std::atomic<int>>(-1);
  std::thread::id id;
  ASSERT_TRUE(StartThread([seen](int p) { *seen = p; }, {}, &id));
  EXPECT_NE(id, std::thread::id());
  EXPECT_EQ(WaitForChange(*seen, -1), 0);
  EXPECT_FALSE(StartThread(nullptr));
}

std::atomic<int> pumpCalls{0};

TEST(ProcessEventsTest, UsesInstalledPumpOnly) {
  ProcessEvents();  // nothing installed: returns at once
  platform::InstallEventPump([](bool includeUserInput) { pumpCalls += includeUserInput ? 1 : 0; });
  ProcessEvents();
  ProcessEvents();
  platform::InstallEventPump(nullptr);
  ProcessEvents();
  EXPECT_EQ(pumpCalls.load(), 2);
}

}  // namespace
}  // namespace gallery
