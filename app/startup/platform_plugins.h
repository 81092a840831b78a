#pragma once

// Which Qt platform plugins ("xcb", "wayland", "offscreen"…) are installed, found the way Qt
// finds them, before any application object exists. Qt aborts the process when none of the
// plugins it tries can be loaded, so the program asks first.

#include <set>
#include <string>
#include <vector>

namespace gallery {

// The folders Qt looks in for platform plugins, in its order: QT_QPA_PLATFORM_PLUGIN_PATH, then
// "platforms" in each folder of QT_PLUGIN_PATH and in Qt's own plugin folder. Folders that do
// not exist are left out. On Debian: {"/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms"}.
[[nodiscard]] std::vector<std::string> PlatformPluginFolders();

// The keys, in lower case, of the Qt platform plugins in the given folders, read from each
// plugin's metadata without loading it; files that are not platform plugins are ignored. With
// qt6-wayland installed, the keys of Debian's folder include "xcb", "wayland" and "wayland-egl".
[[nodiscard]] std::set<std::string> PlatformPluginKeys(const std::vector<std::string>& folders);

}  // namespace gallery
