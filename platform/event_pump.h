#pragma once

namespace gallery::platform {

// The routine that handles the calling thread's pending events without waiting for new ones.
// With includeUserInput false it handles everything but presses, releases, keys and wheel turns,
// which it keeps, in arrival order, to be handled once no download waits any more; the window
// still repaints and can be closed meanwhile. The window installs one at start-up (Qt's); until
// then pumping does nothing.
using EventPump = void (*)(bool includeUserInput);

// Installs pump for every later PumpPendingEvents call; nullptr removes it.
void InstallEventPump(EventPump pump);

// Runs the installed pump on the calling thread, or returns at once when none is installed.
// Input kept by earlier waits is handled first.
void PumpPendingEvents();

// The same, keeping user input for later. Downloads call it while they wait, so that a window
// thread blocked in a download still repaints and can be closed, and no handler starts inside
// the download.
void PumpPendingNonInputEvents();

}  // namespace gallery::platform
