#pragma once

// Library surface behind ProcessEvents (platform/library/threads.h). The program installs no
// pump: nothing on its window thread waits, and no fetch pumps events.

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
