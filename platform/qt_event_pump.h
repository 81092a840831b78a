#pragma once

namespace gallery::platform {

// Installs Qt's event handling as the program's event pump (platform/event_pump.h): pumping on
// the window thread handles the window's pending events (all, or all but presses, keys and wheel
// turns, which are dropped) without waiting for new ones; on any other thread it does nothing,
// since workers have no events of their own. Call once, after the
// QApplication exists.
void InstallQtEventPump();

}  // namespace gallery::platform
