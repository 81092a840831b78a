#pragma once

// Everything the program decides before it creates QApplication: the command line, the
// configuration file, the site, the proxy, the album engine's settings, and whether there is a
// display to open a window on.

#include <optional>

#include "app/startup/settings_choice.h"
#include "app/engine/site.h"

namespace gallery {

// Exit statuses of a start that ends before any window.
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitBadUsage = 2;

// What the program starts with.
struct StartSettings {
  GallerySite site;  // the chosen site
  bool prefetch = kDefaultPrefetch;
  int connectionsPerHost = kDefaultConnectionsPerHost;
};

// Prints help or the version (status 0), or one line on stderr saying why the program cannot
// start (kExitBadUsage for a bad option, value or configuration file, kExitNoDisplay without a
// display), and returns the exit status. A kExitBadUsage refusal is also shown in a window when
// stderr is not a terminal and a display is there (refusal_window.h), and returns once the user
// has closed it. Otherwise fills `settings`, makes the chosen proxy the process's
// (web/process_proxy.h), and returns nullopt. Qt's own options stay in
// argv for QApplication. Example: "gallery-browser --proxy none" with a display returns nullopt
// with settings.prefetch true and every transfer going direct.
[[nodiscard]] std::optional<int> PrepareStart(int argc, char** argv, StartSettings& settings);

}  // namespace gallery
