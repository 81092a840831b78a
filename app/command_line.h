#pragma once

// The program's command line, read with QCommandLineParser (Qt Core only, no application object
// needed, so it works without a display).

#include <string>
#include <vector>

#include "app/site_choice.h"

namespace gallery {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  SiteFlags flags;
  std::string text;  // the help text, the version line, or why the command line is refused
};

// arguments[0] is the program's name. ParseCommandLine({"gallery-browser", "--site-root",
// "http://a"}) runs with flags.siteRoot "http://a"; "--version" gives "gallery-browser 0.1.0".
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace gallery
