#pragma once

// Whether Qt will find a window system it can use, decided before QApplication exists: Qt aborts
// the process when none of the platforms it tries has its plugin installed and a display.

#include <functional>
#include <string>

namespace gallery {

// The environment that decides where Qt shows its windows.
struct DisplayEnv {
  std::string platformOption;  // -platform NAME on the command line; Qt puts it before the variable
  std::string qpaPlatform;     // QT_QPA_PLATFORM, e.g. "xcb", "wayland;xcb", "offscreen"
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string runtimeDir;      // XDG_RUNTIME_DIR
  std::string sessionType;     // XDG_SESSION_TYPE, e.g. "wayland", "x11"
};

// Connecting to an X server by display name and to a Wayland compositor by socket path, and
// whether Qt has a platform plugin with a key ("xcb", "wayland").
struct DisplayProbes {
  std::function<bool(const std::string& display)> x11;
  std::function<bool(const std::string& socketPath)> wayland;
  std::function<bool(const std::string& pluginKey)> plugin;
};

struct DisplayChoice {
  enum class Outcome {
    kAsIs,         // one of the platforms Qt will try works: nothing to change
    kX11Fallback,  // Wayland without Qt's plugin for it, an X server instead: set
                   // QT_QPA_PLATFORM=xcb
    kNone,         // Qt would find no platform it can use, and abort
  };
  Outcome outcome = Outcome::kNone;
  std::string message;  // one line for stderr without the program's name, except for kAsIs
};

// Walks the platforms Qt will try, in its order: -platform, else the entries of QT_QPA_PLATFORM,
// else "wayland;xcb" in a Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland) and
// "xcb" elsewhere. A platform works when its plugin is installed and, for xcb, an X server
// accepts a connection, for wayland, a compositor's socket does; offscreen, minimal, vnc… need
// no server. A Wayland platform whose plugin is missing falls back to X11 when one answers, unless
// -platform asked for it. ChooseDisplay({.display = ":0"}, probes) is kAsIs when the X server at
// :0 answers and the xcb plugin is there.
[[nodiscard]] DisplayChoice ChooseDisplay(const DisplayEnv& env, const DisplayProbes& probes);

// Settles the display for this process before QApplication: prints the choice's message, sets
// QT_QPA_PLATFORM=xcb for the X11 fallback, and returns false when there is no display to use.
// argv is scanned for -platform only. PrepareDisplay(argc, argv) is true in a desktop session.
[[nodiscard]] bool PrepareDisplay(int argc, char** argv);

// The environment and command line of this process, and probes that really connect and look for
// the plugins Qt would load. A successful X probe keeps its connection open until
// CloseDisplayProbe(), to be called once QApplication has connected.
[[nodiscard]] DisplayEnv ProcessDisplayEnv(int argc, char** argv);
[[nodiscard]] DisplayProbes RealDisplayProbes();
void CloseDisplayProbe();

}  // namespace gallery
