#pragma once

// Library surface: thread routines that the program itself never calls, kept and tested for other
// callers in gallery_platform_library, which only the tests link. The program's work runs on
// platform/worker_pool.h threads, which it owns and joins, and nothing on its window thread waits
// for events to be pumped.

#include <functional>
#include <optional>
#include <thread>

namespace gallery {

// Runs routine(parameter) (parameter 0 when left out) on a new detached thread, which nothing
// waits for or stops. False when routine is empty or the thread cannot be made. When handle is
// given it receives the new thread's id.
// Example (StartThreadTest.RunsRoutineWithParameter runs these lines):
//   auto done = std::make_shared<std::atomic<int>>(0);
//   const bool started = StartThread([done](int n) { done->store(n); }, 7);
//   // once the thread has run, *done is 7
[[nodiscard]] bool StartThread(std::function<void(int)> routine, std::optional<int> parameter = {},
                               std::thread::id* handle = nullptr);

// Lets the calling thread handle the events waiting in its queue through the event pump
// installed with platform::InstallEventPump (platform/library/event_pump.h), and returns without
// waiting for new ones. With no pump installed it returns at once.
void ProcessEvents();

}  // namespace gallery
