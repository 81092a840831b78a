#pragma once

// Everything the program decides before it creates QApplication: the command line, the
// configuration file, the site, and whether there is a display to open a window on.

#include <optional>

namespace gallery {

// Exit statuses of a start that ends before any window.
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitBadUsage = 2;

// Prints help or the version (status 0), or one line on stderr saying why the program cannot
// start (kExitBadUsage for a bad option, value or configuration file, kExitNoDisplay without a
// display), and returns the exit status. Otherwise makes the chosen site the program's site and
// returns nullopt.
[[nodiscard]] std::optional<int> PrepareStart(int argc, char** argv);

}  // namespace gallery
