/*
 * Finds, reads and parses the user's configuration file without Qt. ReadConfigFile loads the whole
 * file, refuses one holding a NUL byte, and hands the text to ParseConfigText. ParseConfigText
 * splits the text into lines, skips blank and "#" lines, and passes each remaining line to
 * ParseLine. ParseLine looks the key up in kKeys and stores the value through a member pointer
 * into ConfigFile. A new key therefore needs a ConfigFile field and a row in kKeys. Parsing stops
 * at the first bad line, keeping the values read before it next to the error.
 */
#include "app/startup/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/startup/message_quote.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

// Trims only spaces and tabs: "  a b \t" gives "a b", and an all-blank line gives an empty view.
std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A key holds one value (slot) or, given on several lines, all of them (list).
struct Key {
  std::string_view name;
  // Each row sets either slot or list; ParseLine tests list first, and only the picture-root row
  // sets it.
  std::optional<ConfigValue> ConfigFile::*slot = nullptr;
  std::vector<ConfigValue> ConfigFile::*list = nullptr;
};

// KnownConfigKeys lists the keys in this order.
constexpr Key kKeys[] = {
    {"site-root", &ConfigFile::siteRoot},
    {"picture-root", nullptr, &ConfigFile::pictureRoots},
    {"proxy", &ConfigFile::proxy},
    {"prefetch", &ConfigFile::prefetch},
    {"connections-per-host", &ConfigFile::connectionsPerHost},
    {"requests-per-second", &ConfigFile::requestsPerSecond},
    {"cache-size", &ConfigFile::cacheSize},
    {"start", &ConfigFile::start},
};

// One "key = value" line into `file`; false with `error` set when the line is not one.
bool ParseLine(std::string_view line, int number, ConfigRead& read) {
  // Every message about this line starts "PATH:LINE: ".
  const std::string where = read.file.path + ":" + std::to_string(number) + ": ";
  const std::size_t equals = line.find('=');
  // Without '=', substr(0, npos) is the whole line, so the key is non-empty; the npos test below
  // refuses it. A line like "= x" fails on its empty key.
  const std::string_view key = Trim(line.substr(0, equals));
  if (equals == std::string_view::npos || key.empty()) {
    read.error = where + gallery::StartWords::Tr("expected \"key = value\" (known keys: %1)",
                                                 KnownConfigKeys());
    return false;
  }
  const Key* known = nullptr;
  for (const Key& k : kKeys) {
    // There is no break; the names are distinct, so at most one row matches.
    if (k.name == key) known = &k;
  }
  if (known == nullptr) {
    read.error = where + gallery::StartWords::Tr("unknown key %1", QuoteForMessage(key)) +
                 gallery::StartWords::Tr(" (known keys: %1)", KnownConfigKeys());
    return false;
  }
  // The value may be empty ("proxy =" stores ""); it is checked where it is used.
  ConfigValue value{std::string(Trim(line.substr(equals + 1))), number};
  if (known->list != nullptr) {
    (read.file.*known->list).push_back(std::move(value));
    return true;
  }
  std::optional<ConfigValue>& slot = read.file.*known->slot;
  if (slot.has_value()) {
    read.error = where + std::string(key) +
                 gallery::StartWords::Tr(" is already set on line %1", std::to_string(slot->line));
    return false;
  }
  slot = std::move(value);
  return true;
}

// fopen() handles are closed with fclose().
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string KnownConfigKeys() {
  std::string list;
  for (const Key& key : kKeys) list += (list.empty() ? "" : ", ") + std::string(key.name);
  return list;
}

std::string ConfigFilePath(const char* xdgConfigHome, const char* home) {
  std::string folder;
  // Only an absolute path counts; a relative or empty XDG_CONFIG_HOME falls back to HOME.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    folder = xdgConfigHome;
  } else if (home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.config";
  } else {
    return "";
  }
  return folder + "/gallery-browser/gallery-browser.conf";
}

ConfigRead ParseConfigText(std::string_view text, const std::string& path) {
  ConfigRead read;
  read.file.path = path;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line need not end in '\n', and a final '\n' ends the loop without an extra empty
    // line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Line numbers start at 1 and count blank and comment lines, so messages match what an editor
    // shows.
    ++number;
    // Lines ending in "\r\n" lose the '\r' before trimming.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == '#') continue;
    if (!ParseLine(content, number, read)) return read;
  }
  return read;
}

ConfigRead ReadConfigFile(const std::string& path) {
  ConfigRead read;
  read.file.path = path;
  if (path.empty()) return read;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  // A missing file, or a path running through something that is not a folder, counts as no file.
  // Other open failures, such as permission, fall through to the read error below, with errno
  // still set by fopen.
  if (!file && (errno == ENOENT || errno == ENOTDIR)) return read;
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while (file && (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  if (!file || std::ferror(file.get())) {
    read.error = gallery::StartWords::Tr("cannot read %1", path) + ": " + std::strerror(errno);
    return read;
  }
  // A NUL byte marks the content as not text, and the file is refused before any line is parsed.
  if (text.find('\0') != std::string::npos) {
    read.error = path + gallery::StartWords::Tr(": not a text file");
    return read;
  }
  return ParseConfigText(text, path);
}

}  // namespace gallery
