#pragma once

#include <string>
#include <string_view>

namespace gallery::platform {

// The UTF-8 path, ending in "/", of a user folder by its kind number (see SpecialFolder in
// text/files.h for the mapping). XDG user directories come from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), read like GLib does:
// lines KEY="VALUE" where VALUE is "$HOME/..." or an absolute path. Empty for an unknown kind.
[[nodiscard]] std::string UserFolder(int kind);

// The value of `key` (for example "XDG_DESKTOP_DIR") in the text of a user-dirs.dirs file, with
// "$HOME" expanded to home; empty when the key is missing or its value is malformed.
// ReadUserDirsEntry("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "XDG_DESKTOP_DIR", "/home/a") is
// "/home/a/桌面".
[[nodiscard]] std::string ReadUserDirsEntry(std::string_view fileText, std::string_view key,
                                            std::string_view home);

}  // namespace gallery::platform
