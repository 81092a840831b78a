#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gallery::platform {

// Creates the file at the UTF-8 path (mode 0644 before the umask) or cuts it to length 0, then
// writes parts one after another. False when it cannot be opened or a write or the close fails;
// what was written before a failure stays in the file. Linux has no way to open a file without
// sharing it; nothing else in the program opens a file it writes.
[[nodiscard]] bool WriteWholeFile(const std::string& path,
                                  const std::vector<std::string_view>& parts);

// What CreateNewFile did.
enum class NewFile { kCreated, kExists, kFailed };

// Like WriteWholeFile, but only when no file of that name exists yet: the file is created
// exclusively (O_EXCL), so a file another writer makes at the same moment is never replaced.
// kExists when the name is taken; kFailed when the file cannot be made or written completely
// (a full disk, a file size limit), in which case the file it made is removed again: a failed
// call leaves nothing behind.
[[nodiscard]] NewFile CreateNewFile(const std::string& path,
                                    const std::vector<std::string_view>& parts);

// Writes all of data to the open file descriptor fd, going on after interrupted and short
// writes; false when a write fails.
[[nodiscard]] bool WriteAll(int fd, std::string_view data);

// Makes the folder at the UTF-8 path, with every missing parent, like `mkdir -p`. True when the
// folder exists afterwards (made now or before); false when it cannot be made or the path names
// something that is not a folder.
[[nodiscard]] bool CreateFolders(const std::string& path);

}  // namespace gallery::platform
