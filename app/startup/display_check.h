#pragma once

// Whether Qt will find a window system it can use, decided before QApplication exists: Qt aborts
// the process when none of the platforms it tries has its plugin installed and a display.

#include <functional>
#include <string>

namespace gallery {

// The environment that decides where Qt shows its windows.
struct DisplayEnv {
  std::string platformOption;  // -platform NAME given to Qt, which wins over QT_QPA_PLATFORM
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
    // One of the platforms Qt will try works: nothing to change.
    kAsIs,
    // Wayland without Qt's plugin for it, and an X server: QT_QPA_PLATFORM=xcb is to be set.
    kX11Fallback,
    // Qt would find no platform it can use, and abort.
    kNone,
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

// True unless ChooseDisplay's outcome is kNone. DisplayAvailable({}, probes) is false.
[[nodiscard]] bool DisplayAvailable(const DisplayEnv& env, const DisplayProbes& probes);

// Settles the display for this process before QApplication, with the real probes: prints the
// choice's message, sets QT_QPA_PLATFORM=xcb for the X11 fallback, and returns false when Qt
// would find no platform to use. PrepareDisplay(ProcessDisplayEnv()) is true in a desktop
// session.
[[nodiscard]] bool PrepareDisplay(const DisplayEnv& env);

// The environment of this process (platformOption left empty), and probes that really connect
// and look for the plugins Qt would load. A successful X probe keeps its connection open until
// CloseDisplayProbe(), to be called once QApplication has connected.
[[nodiscard]] DisplayEnv ProcessDisplayEnv();
[[nodiscard]] DisplayProbes RealDisplayProbes();
void CloseDisplayProbe();

}  // namespace gallery
