/*
 * Keeps one pump pointer for the whole process; release and acquire let a pump installed on any
 * thread be seen by callers on every other.
 */
#include "platform/library/event_pump.h"

#include <atomic>

namespace gallery::platform {
namespace {

std::atomic<EventPump> installedPump{nullptr};

}  // namespace

void InstallEventPump(EventPump pump) { installedPump.store(pump, std::memory_order_release); }

void PumpPendingEvents() {
  // Loaded once, so a removal meanwhile still leaves this call a valid pump.
  if (EventPump pump = installedPump.load(std::memory_order_acquire)) pump(true);
}

}  // namespace gallery::platform
