#pragma once

namespace gallery::platform {

// Installs Qt's event handling as the program's event pump (platform/event_pump.h). Pumping on
// the window thread handles the window's pending events without waiting for new ones; with user
// input excluded, presses, releases, keys, wheel turns and touches are kept instead and handed to
// their widgets, in arrival order, as soon as the window thread runs outside a download again
// (when the running handler has returned, or at the next full pump). The quit keys are never
// kept: closing is not held back. On any other thread pumping does nothing, since workers have
// no events of their own. Call once, after the QApplication exists.
void InstallQtEventPump();

}  // namespace gallery::platform
