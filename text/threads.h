#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace gallery {

// Runs routine(parameter) on a new detached thread, which nothing waits for or stops. False when
// the thread cannot be made. When handle is given it receives the new thread's id.
// StartThread([](int) { LoadAlbumIndex(); }) starts one worker.
[[nodiscard]] bool StartThread(std::function<void(int)> routine, std::optional<int> parameter = {},
                               std::thread::id* handle = nullptr);

// Lets the calling thread handle the events waiting in its queue through the event pump the
// program installed (platform/event_pump.h), and returns without waiting for new ones. With no
// pump installed it returns at once.
void ProcessEvents();

}  // namespace gallery
