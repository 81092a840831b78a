#pragma once

namespace gallery::platform {

// The routine that handles the calling thread's pending events without waiting for new ones;
// with includeUserInput false it is to keep presses, releases, keys and wheel turns for later.
// This is the library surface behind ProcessEvents (text/threads.h): the program itself installs
// none, since nothing on its window thread waits, and no fetch pumps events.
using EventPump = void (*)(bool includeUserInput);

// Installs pump for every later PumpPendingEvents call; nullptr removes it.
void InstallEventPump(EventPump pump);

// Runs the installed pump on the calling thread, or returns at once when none is installed.
void PumpPendingEvents();

}  // namespace gallery::platform
