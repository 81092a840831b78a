#pragma once

namespace gallery::platform {

// The routine that handles the calling thread's pending events without waiting for new ones.
// The window installs one at start-up (Qt's); until then pumping does nothing.
using EventPump = void (*)();

// Installs pump for every later PumpPendingEvents call; nullptr removes it.
void InstallEventPump(EventPump pump);

// Runs the installed pump on the calling thread, or returns at once when none is installed.
void PumpPendingEvents();

}  // namespace gallery::platform
