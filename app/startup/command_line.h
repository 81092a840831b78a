#pragma once

// The program's command line, read with QCommandLineParser (Qt Core only, no application object
// needed, so it works without a display). Qt's own standard options (-style, -platform,
// -reverse …) are set apart first: QApplication reads them from the same arguments later.

#include <optional>
#include <string>
#include <vector>

#include "app/startup/site_choice.h"
#include "text/text.h"

namespace gallery {

// Qt's standard options as given ("-style", "fusion", "--reverse" …), and the values of the two
// that decide where windows are shown, for the display check that runs before Qt does.
struct QtOptions {
  std::vector<std::string> arguments;
  std::optional<std::string> platform;  // -platform NAME[:OPTIONS]
  std::optional<std::string> display;   // -display NAME (X11)
};

struct CommandLine {
  // kSave: --save, albums saved without a window.
  enum class Action { kRun, kSave, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  SiteFlags flags;
  std::optional<std::string> proxy;   // --proxy URL|none
  std::vector<Text> saveIds;          // the albums of every --save, read by ReadAlbumLists
  std::optional<std::string> saveTo;  // --to DIR, as given
  bool windowless = false;            // --save was given: no window, not even for a refusal
  QtOptions qt;
  std::string text;  // the help text, the version line, or why the command line is refused
};

// arguments[0] is the program's name. ParseCommandLine({"gallery-browser", "--site-root",
// "http://a", "-style", "fusion"}) runs with flags.siteRoot "http://a" and qt.arguments
// {"-style", "fusion"}; "--version" gives "gallery-browser 0.1.0". Values quoted in refusals are
// escaped and cut short (message_quote.h).
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace gallery
