#pragma once

#include <string>
#include <string_view>

namespace gallery::platform {

// Writes all of data to the open file descriptor fd, going on after interrupted and short
// writes; false when a write fails. WriteAll(fd, "JPEG") writes the four bytes or says false.
[[nodiscard]] bool WriteAll(int fd, std::string_view data);

// Makes the folder at the UTF-8 path, with every missing parent, like `mkdir -p`. True when the
// folder exists afterwards (made now or before); false when it cannot be made or the path names
// something that is not a folder. CreateFolders("/home/ann/Desktop/") makes ~/Desktop.
[[nodiscard]] bool CreateFolders(const std::string& path);

}  // namespace gallery::platform
