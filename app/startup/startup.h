#pragma once

// Everything the program decides before it creates QApplication: the command line, the
// configuration file, the site, the proxy, the album engine's settings, and whether there is a
// display to open a window on.

#include <optional>
#include <string>
#include <vector>

#include "app/engine/site.h"
#include "app/startup/settings_choice.h"

namespace gallery {

// Exit statuses of a start that ends before any window.
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitBadUsage = 2;

// What the program starts with.
struct StartSettings {
  GallerySite site;  // the chosen site
  bool prefetch = kDefaultPrefetch;
  int connectionsPerHost = kDefaultConnectionsPerHost;
  double requestsPerSecond = 0;  // starts of requests to one server per second; 0: no limit
  int cacheMegabytes = kDefaultCacheMegabytes;  // the disk cache's bound; 0: none
  bool startLast = false;                       // reopen the album last shown
  // --save: the albums to save without a window, and where (bytes, absolute, ending in "/"; empty
  // for the desktop folder).
  bool saveAlbums = false;
  std::vector<Text> saveIds{};
  std::string saveTo{};
};

// Prints help or the version (status 0), or one line on stderr saying why the program cannot
// start (kExitBadUsage for a bad option, value or configuration file, kExitNoDisplay without a
// display), and returns the exit status. A kExitBadUsage refusal is also shown in a window when
// stderr is not a terminal and a display is there (refusal_window.h), and returns once the user
// has closed it. Otherwise fills `settings`, makes the chosen proxy the process's
// (web/process_proxy.h), and returns nullopt. Qt's own options stay in
// argv for QApplication. With --save no display is needed or looked for. Example: "gallery-browser
// --proxy none" with a display returns nullopt with settings.prefetch true and every transfer going
// direct.
[[nodiscard]] std::optional<int> PrepareStart(int argc, char** argv, StartSettings& settings);

}  // namespace gallery
