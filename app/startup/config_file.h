#pragma once

// The user's configuration file: lines "key = value" for the keys below, blank lines, and
// comment lines starting with "#". Read without Qt, so it can be checked before any window. The
// values are checked where they are used (site_choice.h, settings_choice.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// A value from the file and the line it was on, for messages that point at it.
struct ConfigValue {
  std::string value;
  int line = 0;
};

struct ConfigFile {
  std::string path;
  std::optional<ConfigValue> siteRoot;            // site-root = URL
  std::vector<ConfigValue> pictureRoots;          // picture-root = URL, on as many lines as wanted
  std::optional<ConfigValue> proxy;               // proxy = URL | none
  std::optional<ConfigValue> prefetch;            // prefetch = yes | no
  std::optional<ConfigValue> connectionsPerHost;  // connections-per-host = 1 … 8
  std::optional<ConfigValue> requestsPerSecond;   // requests-per-second = N (N > 0, say 2 or 0.5)
  std::optional<ConfigValue> cacheSize;           // cache-size = MEGABYTES (0: no disk cache)
  std::optional<ConfigValue> start;               // start = first | last
};

// The keys in the order the messages list them: "site-root, picture-root, proxy, prefetch,
// connections-per-host, requests-per-second, cache-size, start".
[[nodiscard]] std::string KnownConfigKeys();

// The file, or the one-line reason it cannot be used ("PATH:LINE: ..." or "cannot read PATH:
// ..."). A file that does not exist is an empty ConfigFile, not an error.
struct ConfigRead {
  ConfigFile file;
  std::string error;
};

// $XDG_CONFIG_HOME/gallery-browser/gallery-browser.conf, or $HOME/.config/… when XDG_CONFIG_HOME
// is unset, empty or relative (the XDG rule); "" when neither gives an absolute folder.
// ConfigFilePath(nullptr, "/home/a") is "/home/a/.config/gallery-browser/gallery-browser.conf".
[[nodiscard]] std::string ConfigFilePath(const char* xdgConfigHome, const char* home);

// Parses the text of the file at `path`. Keys and values are trimmed of spaces and tabs; an
// unknown key, a key other than picture-root given twice, or a line without "=" is an error
// naming the line. Each picture-root line adds a picture server, in the order of the lines.
// ParseConfigText("site-root = http://a\n", "f").file.siteRoot->value is "http://a".
[[nodiscard]] ConfigRead ParseConfigText(std::string_view text, const std::string& path);

// Reads and parses the file at `path`; "" or a missing file gives an empty ConfigFile.
[[nodiscard]] ConfigRead ReadConfigFile(const std::string& path);

}  // namespace gallery
