#pragma once

#include "app/startup/startup.h"

namespace gallery {

// Exit statuses of --save: every picture saved whole (0), or something failed (1); a bad list of
// albums ends at start-up with kExitBadUsage (2).
inline constexpr int kExitAllSaved = 0;
inline constexpr int kExitSomeFailed = 1;

// Runs --save: the albums of start.saveIds saved into start.saveTo (or the desktop folder),
// without a window or a display. Progress goes to stdout, updated in place on a terminal and a
// line per album otherwise; each failure goes to stderr with its reason. Returns the exit status.
[[nodiscard]] int RunSaveCommand(const StartSettings& start, int argc, char** argv);

}  // namespace gallery
