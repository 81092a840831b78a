#include "app/startup/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "app/startup/message_quote.h"
#include "app/startup/platform_plugins.h"
#include "app/startup/start_words.h"
#include "platform/ascii_case.h"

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

bool IsWayland(std::string_view platform) { return platform.substr(0, 7) == "wayland"; }

std::string Lower(std::string_view text) { return platform::AsciiLowerCase(text); }

// The plugin keys Qt tries, in order, without their options ("xcb:nograb" is "xcb"). With no
// platform named, Debian's Qt 6 tries Wayland first in a Wayland session and X11 after it.
std::vector<std::string> PlatformsToTry(const DisplayEnv& env) {
  std::string_view list = env.platformOption.empty() ? env.qpaPlatform : env.platformOption;
  if (list.empty()) {
    if (!env.waylandDisplay.empty() || Lower(env.sessionType) == "wayland") {
      return {"wayland", "xcb"};
    }
    return {"xcb"};
  }
  std::vector<std::string> platforms;
  while (!list.empty()) {
    const std::string_view entry = list.substr(0, list.find(';'));
    if (const std::string_view name = entry.substr(0, entry.find(':')); !name.empty()) {
      platforms.push_back(Lower(name));
    }
    list.remove_prefix(std::min(list.size(), entry.size() + 1));
  }
  return platforms;
}

bool ServerReachable(std::string_view platform, const DisplayEnv& env,
                     const DisplayProbes& probes) {
  if (platform == "xcb") return X11Reachable(env, probes);
  if (IsWayland(platform)) return WaylandReachable(env, probes);
  return true;  // offscreen, minimal, vnc, eglfs, linuxfb: no display server of ours to check
}

std::string PackageHint(std::string_view platform) {
  if (IsWayland(platform)) return gallery::StartWords::Tr(" (package qt6-wayland)");
  if (platform == "xcb") return gallery::StartWords::Tr(" (package qt6-qpa-plugins)");
  return "";
}

}  // namespace

DisplayChoice ChooseDisplay(const DisplayEnv& env, const DisplayProbes& probes) {
  using Outcome = DisplayChoice::Outcome;
  std::string firstMissing;
  bool waylandMissing = false, somePluginThere = false;
  for (const std::string& platform : PlatformsToTry(env)) {
    if (probes.plugin(platform)) {
      somePluginThere = true;
      if (ServerReachable(platform, env, probes)) return {Outcome::kAsIs, ""};
      continue;
    }
    if (firstMissing.empty()) firstMissing = platform;
    // Qt cannot be steered away from a platform given with -platform, only from the variable.
    if (IsWayland(platform) && env.platformOption.empty()) {
      waylandMissing = true;
      if (probes.plugin("xcb") && X11Reachable(env, probes)) {
        return {Outcome::kX11Fallback,
                gallery::StartWords::Tr("Qt's Wayland platform plugin is not installed (package "
                                        "qt6-wayland); using X11 on DISPLAY %1 instead",
                                        EscapeForMessage(env.display))};
      }
    }
  }
  if (waylandMissing) {
    return {Outcome::kNone,
            gallery::StartWords::Tr(
                "Qt's Wayland platform plugin is not installed (package qt6-wayland) "
                "and no X server answers instead: install qt6-wayland, or set "
                "DISPLAY")};
  }
  if (somePluginThere || firstMissing.empty()) {
    return {Outcome::kNone,
            gallery::StartWords::Tr(
                "needs a graphical display (X11 or Wayland) and found none: run it in "
                "a desktop session, or set DISPLAY or WAYLAND_DISPLAY")};
  }
  // The name is the user's -platform value or QT_QPA_PLATFORM: shown escaped and cut short.
  return {Outcome::kNone, gallery::StartWords::Tr("Qt's platform plugin %1 is not installed",
                                                  QuoteForMessage(firstMissing)) +
                              PackageHint(firstMissing)};
}

bool DisplayAvailable(const DisplayEnv& env, const DisplayProbes& probes) {
  return ChooseDisplay(env, probes).outcome != DisplayChoice::Outcome::kNone;
}

bool PrepareDisplay(const DisplayEnv& env) {
  const DisplayChoice choice = ChooseDisplay(env, RealDisplayProbes());
  if (!choice.message.empty()) {
    std::fprintf(stderr, "gallery-browser: %s\n", SafeMessageLine(choice.message).c_str());
  }
  if (choice.outcome == DisplayChoice::Outcome::kX11Fallback) setenv("QT_QPA_PLATFORM", "xcb", 1);
  return choice.outcome != DisplayChoice::Outcome::kNone;
}

void CloseDisplayProbe() {
  if (heldConnection != nullptr) xcb_disconnect(heldConnection);
  heldConnection = nullptr;
}

DisplayEnv ProcessDisplayEnv() {
  return {"",
          Env("QT_QPA_PLATFORM"),
          Env("DISPLAY"),
          Env("WAYLAND_DISPLAY"),
          Env("XDG_RUNTIME_DIR"),
          Env("XDG_SESSION_TYPE")};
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
  const auto keys =
      std::make_shared<const std::set<std::string>>(PlatformPluginKeys(PlatformPluginFolders()));
  probes.plugin = [keys](const std::string& key) { return keys->count(key) != 0; };
  return probes;
}

}  // namespace gallery
