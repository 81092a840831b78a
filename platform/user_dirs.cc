/*
 * Resolves per-user folders from XDG variables, the home folder and user-dirs.dirs, which
 * UserFolder rereads on each call for documents and desktop. ReadUserDirsEntry scans trimmed lines
 * and ParseValue expands $HOME and undoes escapes; a missing or malformed entry yields a fallback.
 */
#include "platform/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gallery::platform {
namespace {

// An unset and an empty variable both take the fallback; any other value, even a relative one, is
// used as it stands.
std::string EnvOr(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// HOME first, then the password database, then "/", so the result is never empty.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

std::string ConfigHome(const std::string& home) {
  return EnvOr("XDG_CONFIG_HOME", home + "/.config");
}
std::string DataHome(const std::string& home) {
  return EnvOr("XDG_DATA_HOME", home + "/.local/share");
}

// A file that cannot be opened reads as empty text, in which no entry is found.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A key that is missing or malformed takes the fallback: with no XDG_DESKTOP_DIR line, home +
// "/Desktop".
std::string UserDir(const std::string& home, std::string_view key, std::string fallback) {
  const std::string fileText = ReadFileText(ConfigHome(home) + "/user-dirs.dirs");
  std::string value = ReadUserDirsEntry(fileText, key, home);
  return value.empty() ? fallback : value;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Also drops a trailing carriage return, so lines of a CRLF file still match.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The quoted value of one line: "$HOME/..." or "/...", with backslash escapes undone.
std::string ParseValue(std::string_view quoted, std::string_view home) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {};
  std::string_view body = quoted.substr(1, quoted.size() - 2);
  std::string value;
  // "$HOME" must be followed by nothing or a slash: "$HOME" alone is home, "$HOMEX/a" is rejected;
  // any other body must be absolute.
  if (body.substr(0, 5) == "$HOME") {
    value = home;
    body.remove_prefix(5);
    if (!body.empty() && body.front() != '/') return {};
  } else if (body.empty() || body.front() != '/') {
    return {};
  }
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size()) ++i;
    value.push_back(body[i]);
  }
  return value;
}

}  // namespace

// Keys are compared after trimming and lines without '=' are skipped; a later malformed line for
// the key leaves the result empty.
std::string ReadUserDirsEntry(std::string_view fileText, std::string_view key,
                              std::string_view home) {
  std::string found;
  std::size_t lineStart = 0;
  while (lineStart < fileText.size()) {
    std::size_t lineEnd = fileText.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = fileText.size();
    std::string_view line = TrimSpaces(fileText.substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || TrimSpaces(line.substr(0, eq)) != key) continue;
    // Like a shell sourcing the file, a later line for the same key wins.
    found = ParseValue(TrimSpaces(line.substr(eq + 1)), home);
  }
  return found;
}

std::string StateFolder() {
  // Only an absolute value counts here, unlike EnvOr, which also takes a relative one.
  const char* state = std::getenv("XDG_STATE_HOME");
  return WithSlash(state != nullptr && state[0] == '/' ? std::string(state)
                                                       : HomeFolder() + "/.local/state");
}

std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  return WithSlash(cache != nullptr && cache[0] == '/' ? std::string(cache)
                                                       : HomeFolder() + "/.cache");
}

std::string UserFolder(int kind) {
  const std::string home = HomeFolder();
  switch (kind) {
    case kFolderDocuments:
      // Documents fall back to the home folder itself.
      return WithSlash(UserDir(home, "XDG_DOCUMENTS_DIR", home));
    case kFolderDesktop:
      return WithSlash(UserDir(home, "XDG_DESKTOP_DIR", home + "/Desktop"));
    case kFolderFonts:
      return WithSlash(DataHome(home) + "/fonts");
    case kFolderStartMenu:
    case kFolderPrograms:
      return WithSlash(DataHome(home) + "/applications");
    case kFolderStartup:
      return WithSlash(ConfigHome(home) + "/autostart");
    case kFolderAppData:
      return WithSlash(ConfigHome(home));
    case kFolderSystemRoot:
      return "/usr/";
    case kFolderSystem:
      return "/usr/lib/";
    case kFolderTemporary:
      // An empty TMPDIR means /tmp.
      return WithSlash(EnvOr("TMPDIR", "/tmp"));
    default:
      return {};  // kFolderFavorites has no counterpart here
  }
}

}  // namespace gallery::platform
