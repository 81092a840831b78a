#pragma once

// A refusal at start-up (a bad option or configuration file) shown in a window as well as on
// stderr: started from a menu, the program has no terminal, and the user would otherwise see
// nothing happen at all.

#include <QMessageBox>
#include <memory>
#include <string>
#include <vector>

namespace gallery {

// Set to anything but "" in the environment, it keeps refusals on stderr only: scripts and tests
// that run the program with stderr going to a file and a display at hand set it.
inline constexpr char kNoRefusalWindowVariable[] = "GALLERY_BROWSER_NO_DIALOG";
// How tests find the window: its object name and the start of its title (in English; translated
// where the window is made).
inline constexpr char kRefusalWindowName[] = "startRefusal";
inline constexpr char kRefusalWindowTitle[] = "Gallery Browser cannot start";

struct RefusalWindowConditions {
  bool stderrIsTerminal = false;
  bool suppressed = false;  // kNoRefusalWindowVariable is set
  bool displayAvailable = false;
  std::string platform;  // the Qt platform asked for (-platform, else QT_QPA_PLATFORM), or ""
};

// True when stderr is not a terminal, nothing suppresses the window, there is a display, and the
// platform is one a user looks at (not offscreen or minimal, where a window would wait unseen).
// ShouldShowRefusalWindow({false, false, true, ""}) is true.
[[nodiscard]] bool ShouldShowRefusalWindow(const RefusalWindowConditions& conditions);

// The window for a refusal line ("--site-root \"ftp://a\" is not an http or https address"),
// modal, with one button; needs a QApplication.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeRefusalBox(const std::string& line);

// Shows MakeRefusalBox(line) and returns once the user has closed it. It runs in a child process
// with its own QApplication (given Qt's options from the command line), so that whatever befalls
// Qt there, the caller goes on to exit with the refusal's status.
void ShowRefusalWindow(const std::string& line, const std::vector<std::string>& qtArguments);

}  // namespace gallery
