#pragma once

// Whether the window system Qt is about to use can be reached, decided before QApplication
// exists: Qt aborts the process when its platform plugin finds no display.

#include <functional>
#include <string>

namespace gallery {

// The environment that decides where Qt shows its windows.
struct DisplayEnv {
  std::string qpaPlatform;     // QT_QPA_PLATFORM, e.g. "xcb", "wayland;xcb", "offscreen"
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string runtimeDir;      // XDG_RUNTIME_DIR
};

// Connecting to an X server by display name, and to a Wayland compositor by socket path.
struct DisplayProbes {
  std::function<bool(const std::string& display)> x11;
  std::function<bool(const std::string& socketPath)> wayland;
};

// True when one of the platforms Qt would try can work: a platform that needs no display server
// (offscreen, minimal, vnc…) always can; xcb needs an X server that accepts a connection, wayland
// a compositor's socket. Without QT_QPA_PLATFORM, an X server or a Wayland compositor will do.
// DisplayAvailable({"", "", "", ""}, probes) is false without calling any probe.
[[nodiscard]] bool DisplayAvailable(const DisplayEnv& env, const DisplayProbes& probes);

// The environment of this process, and probes that really connect. A successful X probe keeps
// its connection open until CloseDisplayProbe(), to be called once QApplication has connected.
[[nodiscard]] DisplayEnv ProcessDisplayEnv();
[[nodiscard]] DisplayProbes RealDisplayProbes();
void CloseDisplayProbe();

}  // namespace gallery
