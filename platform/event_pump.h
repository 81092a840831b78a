#pragma once

namespace gallery::platform {

// The routine that handles the calling thread's pending events without waiting for new ones;
// with includeUserInput false it drops presses, keys and wheel turns instead of handling them,
// so no click handler can run, while the window still repaints and can be closed. The window
// installs one at start-up (Qt's); until then pumping does nothing.
using EventPump = void (*)(bool includeUserInput);

// Installs pump for every later PumpPendingEvents call; nullptr removes it.
void InstallEventPump(EventPump pump);

// Runs the installed pump on the calling thread, or returns at once when none is installed.
void PumpPendingEvents();

// The same, dropping user input. Downloads call it while they wait, so that a window thread
// blocked in a download still repaints and can be closed.
void PumpPendingNonInputEvents();

}  // namespace gallery::platform
