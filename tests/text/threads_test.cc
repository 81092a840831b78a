#include "text/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/event_pump.h"

namespace gallery {
namespace {

TEST(StartThreadTest, RunsRoutineWithParameter) {
  // Shared ownership: the detached thread may outlive this test if it fails.
  auto seen = std::make_shared<std::atomic<int>>(-1);
  std::thread::id id;
  ASSERT_TRUE(StartThread([seen](int p) { *seen = p; }, 7, &id));
  EXPECT_NE(id, std::thread::id());
  for (int i = 0; i < 500 && seen->load() == -1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(seen->load(), 7);
  EXPECT_FALSE(StartThread(nullptr));
}

std::atomic<int> pumpCalls{0};

TEST(ProcessEventsTest, UsesInstalledPumpOnly) {
  ProcessEvents();  // nothing installed: returns at once
  platform::InstallEventPump([](bool) { ++pumpCalls; });
  ProcessEvents();
  ProcessEvents();
  platform::InstallEventPump(nullptr);
  ProcessEvents();
  EXPECT_EQ(pumpCalls.load(), 2);
}

}  // namespace
}  // namespace gallery
