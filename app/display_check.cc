#include "app/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace gallery {
namespace {

xcb_connection_t* heldConnection = nullptr;  // the X probe's connection, see RealDisplayProbes

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool X11Reachable(const DisplayEnv& env, const DisplayProbes& probes) {
  return !env.display.empty() && probes.x11(env.display);
}

// libwayland's rules: WAYLAND_DISPLAY (default "wayland-0") is a path, or a name in
// XDG_RUNTIME_DIR.
bool WaylandReachable(const DisplayEnv& env, const DisplayProbes& probes) {
  const std::string name = env.waylandDisplay.empty() ? "wayland-0" : env.waylandDisplay;
  if (name.front() == '/') return probes.wayland(name);
  return !env.runtimeDir.empty() && probes.wayland(env.runtimeDir + "/" + name);
}

// One entry of QT_QPA_PLATFORM ("xcb", "wayland-egl", "offscreen:fontengine=freetype").
bool PlatformUsable(std::string_view entry, const DisplayEnv& env, const DisplayProbes& probes) {
  const std::string_view name = entry.substr(0, entry.find(':'));
  if (name == "xcb") return X11Reachable(env, probes);
  if (name.substr(0, 7) == "wayland") return WaylandReachable(env, probes);
  return true;  // offscreen, minimal, vnc, eglfs, linuxfb: no display server of ours to check
}

}  // namespace

bool DisplayAvailable(const DisplayEnv& env, const DisplayProbes& probes) {
  std::string_view platforms = env.qpaPlatform;
  if (platforms.empty()) {
    return X11Reachable(env, probes) ||
           (!env.waylandDisplay.empty() && WaylandReachable(env, probes));
  }
  // Qt tries the entries of a list such as "wayland;xcb" in order.
  while (!platforms.empty()) {
    const std::size_t end = platforms.find(';');
    if (PlatformUsable(platforms.substr(0, end), env, probes)) return true;
    platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
  }
  return false;
}

void CloseDisplayProbe() {
  if (heldConnection != nullptr) xcb_disconnect(heldConnection);
  heldConnection = nullptr;
}

DisplayEnv ProcessDisplayEnv() {
  return {Env("QT_QPA_PLATFORM"), Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("XDG_RUNTIME_DIR")};
}

DisplayProbes RealDisplayProbes() {
  DisplayProbes probes;
  probes.x11 = [](const std::string& display) {
    // xcb_connect() returns a connection object even on failure; it must be freed with
    // xcb_disconnect() either way.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
      xcb_disconnect(connection);
      return false;
    }
    // Kept open until Qt has its own connection: an X server with no other client resets when
    // the last one leaves, and refuses connections while it does (Xvfb does so by default).
    CloseDisplayProbe();
    heldConnection = connection;
    return true;
  };
  probes.wayland = [](const std::string& socketPath) {
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  };
  return probes;
}

}  // namespace gallery
