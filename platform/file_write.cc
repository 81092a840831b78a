/*
 * Small POSIX and std::filesystem helpers that write whole buffers and make folder trees.
 */
#include "platform/file_write.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace gallery::platform {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write would never shrink data, so it fails like any non-EINTR error.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // The result rests on this check, not on create_directories' error code.
  return std::filesystem::is_directory(path, error);
}

}  // namespace gallery::platform
