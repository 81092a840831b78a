// A weston module for the end-to-end tests: in a headless weston, it is what xdotool's window
// search and close-window are under Xvfb.
//   SIGUSR1  writes the windows weston shows on its outputs, one a line ("app id TAB title TAB
//            width x height"), to the file named by GALLERY_WESTON_WINDOWS (written whole, then
//            renamed into place)
//   SIGUSR2  asks each of those windows to close, as a window manager's close button does
// Usage: GALLERY_WESTON_WINDOWS=FILE weston --backend=headless-backend.so
// --modules=PATH/weston-toplevels.so It logs "weston-toplevels: ready" once the signals are its
// own: before that, they would end weston.

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The shown windows: desktop surfaces with a view in the compositor's paint list, which holds
// only views that are mapped on an output.
std::vector<weston_desktop_surface*> ShownWindows(weston_compositor* compositor) {
  std::vector<weston_desktop_surface*> windows;
  weston_view* view;
  wl_list_for_each(view, &compositor->view_list, link) {
    weston_surface* surface = view->surface;
    if (!weston_surface_is_mapped(surface) || !weston_surface_is_desktop_surface(surface)) {
      continue;
    }
    weston_desktop_surface* window = weston_surface_get_desktop_surface(surface);
    bool seen = false;
    for (weston_desktop_surface* other : windows) seen = seen || other == window;
    if (!seen) windows.push_back(window);
  }
  return windows;
}

std::string Or(const char* text, const char* instead) { return text ? text : instead; }

int WriteWindows(int, void* data) {
  const char* path = std::getenv("GALLERY_WESTON_WINDOWS");
  if (path == nullptr) return 0;
  const std::string part = std::string(path) + ".part";
  std::FILE* file = std::fopen(part.c_str(), "w");
  if (file == nullptr) return 0;
  for (weston_desktop_surface* window : ShownWindows(static_cast<weston_compositor*>(data))) {
    const weston_geometry box = weston_desktop_surface_get_geometry(window);
    std::fprintf(file, "%s\t%s\t%dx%d\n", Or(weston_desktop_surface_get_app_id(window), "").c_str(),
                 Or(weston_desktop_surface_get_title(window), "").c_str(), box.width, box.height);
  }
  if (std::fclose(file) == 0) std::rename(part.c_str(), path);
  return 0;
}

int CloseWindows(int, void* data) {
  const auto windows = ShownWindows(static_cast<weston_compositor*>(data));
  for (weston_desktop_surface* window : windows) weston_desktop_surface_close(window);
  weston_log("weston-toplevels: asked %zu windows to close\n", windows.size());
  return 0;
}

}  // namespace

// Called by weston once it has loaded the module. Returns 0, or -1 when weston should stop.
extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char*[]) {
  wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
  if (wl_event_loop_add_signal(loop, SIGUSR1, WriteWindows, compositor) == nullptr ||
      wl_event_loop_add_signal(loop, SIGUSR2, CloseWindows, compositor) == nullptr) {
    return -1;
  }
  weston_log("weston-toplevels: ready\n");
  return 0;
}
