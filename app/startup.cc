/*
 * Runs the start checks in order: command line, configuration file, the site chosen from flags,
 * file and build-time default, then the display. The first check that fails ends the start with
 * its exit status.
 */
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/display_check.h"
#include "app/site_choice.h"

namespace gallery {
namespace {

int Refuse(const std::string& why) {
  std::fprintf(stderr, "gallery-browser: %s\n", why.c_str());
  return kExitBadUsage;
}

}  // namespace

std::optional<int> PrepareStart(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  switch (line.action) {
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion:
      // Help and version text goes to stdout before any configuration file is read.
      std::fputs(line.text.c_str(), stdout);
      return 0;
    case CommandLine::Action::kRefuse:
      return Refuse(line.text);
    case CommandLine::Action::kRun:
      break;
  }
  const ConfigRead config =
      ReadConfigFile(ConfigFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  if (!config.error.empty()) return Refuse(config.error);
  const SiteChoice choice = ChooseSite(line.flags, config.file, BuildTimeSite());
  if (!choice.error.empty()) return Refuse(choice.error);
  if (!PrepareDisplay(ProcessDisplayEnv())) return kExitNoDisplay;
  // Reached only when every check has passed, so a refused start never changes the program's site.
  SetSite(choice.site);
  return std::nullopt;
}

}  // namespace gallery
