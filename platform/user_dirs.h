#pragma once

#include <string>
#include <string_view>

namespace gallery::platform {

// The folder kinds UserFolder knows, numbered as SpecialFolderPath (platform/library/files.h)
// numbers them.
enum SpecialFolder : int {
  kFolderDocuments = 1,   // XDG_DOCUMENTS_DIR, else the home folder
  kFolderFavorites = 2,   // no counterpart on Linux: always empty
  kFolderDesktop = 3,     // XDG_DESKTOP_DIR, else ~/Desktop
  kFolderFonts = 4,       // $XDG_DATA_HOME/fonts
  kFolderStartMenu = 5,   // $XDG_DATA_HOME/applications
  kFolderPrograms = 6,    // $XDG_DATA_HOME/applications
  kFolderStartup = 7,     // $XDG_CONFIG_HOME/autostart
  kFolderAppData = 8,     // $XDG_CONFIG_HOME
  kFolderSystemRoot = 9,  // /usr
  kFolderSystem = 10,     // /usr/lib
  kFolderTemporary = 11,  // $TMPDIR, else /tmp
};

// The UTF-8 path, ending in "/", of the folder of the given kind (a SpecialFolder). XDG user
// directories come from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), read
// like GLib does: lines KEY="VALUE" where VALUE is "$HOME/..." or an absolute path; $XDG_DATA_HOME
// defaults to ~/.local/share, $XDG_CONFIG_HOME to ~/.config. The folder is not created. Empty
// for kFolderFavorites and for an unknown kind. UserFolder(kFolderDesktop) is e.g.
// "/home/ann/Desktop/".
[[nodiscard]] std::string UserFolder(int kind);

// Where programs keep their state between runs, ending in "/": $XDG_STATE_HOME when it is an
// absolute path, else ~/.local/state/ (the XDG base directory rule). Not created.
[[nodiscard]] std::string StateFolder();

// Where programs keep what they can fetch again, ending in "/": $XDG_CACHE_HOME when it is an
// absolute path, else ~/.cache/ (the XDG base directory rule). Not created.
[[nodiscard]] std::string CacheFolder();

// The value of `key` (for example "XDG_DESKTOP_DIR") in the text of a user-dirs.dirs file, with
// "$HOME" expanded to home; empty when the key is missing or its value is malformed.
// ReadUserDirsEntry("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "XDG_DESKTOP_DIR", "/home/a") is
// "/home/a/桌面".
[[nodiscard]] std::string ReadUserDirsEntry(std::string_view fileText, std::string_view key,
                                            std::string_view home);

}  // namespace gallery::platform
