/*
 * Starts detached threads and hands event handling to the pump that platform::InstallEventPump
 * installed.
 */
#include "platform/library/threads.h"

#include <system_error>

#include "platform/library/event_pump.h"

namespace gallery {

bool StartThread(std::function<void(int)> routine, std::optional<int> parameter,
                 std::thread::id* handle) {
  if (!routine) return false;
  try {
    std::thread worker(std::move(routine), parameter.value_or(0));
    // The id is read before detach, since a detached std::thread no longer reports one.
    if (handle) *handle = worker.get_id();
    worker.detach();
    return true;
  } catch (const std::system_error&) {
    return false;  // the system could not make another thread
  }
}

void ProcessEvents() { platform::PumpPendingEvents(); }

}  // namespace gallery
