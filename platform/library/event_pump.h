#pragma once

// Library surface: the event pump behind ProcessEvents (platform/library/threads.h), which the
// program itself never installs or runs, kept and tested for other callers in
// gallery_platform_library, which only the tests link. Nothing on the program's window thread
// waits, and no fetch pumps events.

namespace gallery::platform {

// The routine that handles the calling thread's pending events without waiting for new ones.
// includeUserInput says whether presses, keys and wheel turns are handled too or kept for later;
// PumpPendingEvents always passes true.
using EventPump = void (*)(bool includeUserInput);

// Installs pump for every later PumpPendingEvents call, on any thread; nullptr removes it.
// After InstallEventPump(pump), PumpPendingEvents() calls pump(true).
void InstallEventPump(EventPump pump);

// Runs the installed pump on the calling thread, or returns at once when none is installed.
void PumpPendingEvents();

}  // namespace gallery::platform
