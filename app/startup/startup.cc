/*
 * Chooses the language of startup messages, parses the command line, and then either prints help
 * or the version, refuses, or fills the start settings. Refuse handles every refusal: the line
 * always goes to stderr, and sometimes it is also shown in a window. ChooseSettings checks the
 * configuration file, site, proxy and album fetch settings in that order and returns the first
 * error. The caller's settings and the process proxy change only after every check passes and,
 * outside --save, a display is ready.
 */
#include "app/startup/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/command_line.h"
#include "app/startup/config_file.h"
#include "app/startup/display_check.h"
#include "app/startup/message_quote.h"
#include "app/startup/refusal_window.h"
#include "app/startup/site_choice.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

// The display Qt will use: its -platform and -display options win over the environment.
DisplayEnv DisplayFor(const QtOptions& qt) {
  DisplayEnv env = ProcessDisplayEnv();
  if (qt.platform) env.platformOption = *qt.platform;
  if (qt.display) env.display = *qt.display;
  return env;
}

// Always returns kExitBadUsage. A windowless refusal stops after stderr, so no display is looked
// for.
int Refuse(const std::string& why, const QtOptions& qt, bool windowless) {
  const std::string line = SafeMessageLine(why);
  std::fprintf(stderr, "gallery-browser: %s\n", line.c_str());
  if (windowless) return kExitBadUsage;
  // Only a non-empty value of the variable suppresses the window; set but empty counts as unset.
  const char* suppress = std::getenv(kNoRefusalWindowVariable);
  const DisplayEnv display = DisplayFor(qt);
  RefusalWindowConditions conditions;
  conditions.stderrIsTerminal = isatty(STDERR_FILENO) == 1;
  conditions.suppressed = suppress != nullptr && suppress[0] != '\0';
  // The -platform option, when given, names the platform; otherwise the QPA environment value
  // does.
  conditions.platform =
      display.platformOption.empty() ? display.qpaPlatform : display.platformOption;
  // Probing for a display is left out when nothing else would let the window show.
  conditions.displayAvailable = !conditions.stderrIsTerminal && !conditions.suppressed &&
                                DisplayAvailable(display, RealDisplayProbes());
  if (ShouldShowRefusalWindow(conditions)) ShowRefusalWindow(line, qt.arguments);
  return kExitBadUsage;
}

// The configuration file and the command line's values, checked; "" or why they are refused.
std::string ChooseSettings(const CommandLine& line, StartSettings& settings, ProcessProxy& proxy) {
  // Each check returns as soon as it fails, so only the first failing source is reported.
  const ConfigRead config =
      ReadConfigFile(ConfigFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  if (!config.error.empty()) return config.error;
  const SiteChoice site = ChooseSite(line.flags, config.file, BuildTimeSite());
  if (!site.error.empty()) return site.error;
  const ProxyChoice proxyChoice = ChooseProxy(line.proxy, config.file);
  if (!proxyChoice.error.empty()) return proxyChoice.error;
  const AlbumFetchChoice fetch = ChooseAlbumFetch(config.file);
  if (!fetch.error.empty()) return fetch.error;
  // Written only here, after every choice succeeded, so a refusal leaves `settings` and `proxy` as
  // they were.
  settings = StartSettings{.site = site.site,
                           .prefetch = fetch.prefetch,
                           .connectionsPerHost = fetch.connectionsPerHost,
                           .requestsPerSecond = fetch.requestsPerSecond,
                           .cacheMegabytes = fetch.cacheMegabytes,
                           .startLast = fetch.startLast};
  proxy = proxyChoice.proxy;
  return "";
}

// --to's folder as an absolute path ending in "/"; a relative one is taken from the working
// folder now, as the user meant it.
std::string SaveFolder(const std::string& given) {
  std::error_code error;
  // "pics" run from /home/u becomes "/home/u/pics", and the slash is added below. If absolute()
  // fails, the folder is kept as typed.
  std::string folder = std::filesystem::absolute(given, error).lexically_normal().string();
  if (error) folder = given;
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

}  // namespace

std::optional<int> PrepareStart(int argc, char** argv, StartSettings& settings) {
  // Runs before anything builds words, so refusals made below come out in the user's language.
  StartWords::Choose();
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  switch (line.action) {
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion:
      std::fputs(line.text.c_str(), stdout);
      return 0;
    case CommandLine::Action::kRefuse:
      return Refuse(line.text, line.qt, line.windowless);
    case CommandLine::Action::kRun:
    case CommandLine::Action::kSave:
      break;
  }
  // Filled locally and copied into `settings` only at the end, so a refusal or a missing display
  // leaves the caller's settings untouched.
  StartSettings chosen;
  ProcessProxy proxy;
  if (const std::string why = ChooseSettings(line, chosen, proxy); !why.empty()) {
    return Refuse(why, line.qt, line.windowless);
  }
  if (line.action == CommandLine::Action::kSave) {
    chosen.saveAlbums = true;
    chosen.saveIds = line.saveIds;
    if (line.saveTo) chosen.saveTo = SaveFolder(*line.saveTo);
  } else if (!PrepareDisplay(DisplayFor(line.qt))) {
    return kExitNoDisplay;
  }
  SetProcessProxy(proxy);
  settings = chosen;
  return std::nullopt;
}

}  // namespace gallery
