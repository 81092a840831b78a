#include "platform/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace gallery::platform {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

bool WriteAndClose(int fd, const std::vector<std::string_view>& parts) {
  bool ok = true;
  for (std::string_view part : parts) {
    if (!WriteAll(fd, part)) {
      ok = false;
      break;
    }
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::vector<std::string_view>& parts) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd >= 0 && WriteAndClose(fd, parts);
}

NewFile CreateNewFile(const std::string& path, const std::vector<std::string_view>& parts) {
  if (path.empty()) return NewFile::kFailed;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? NewFile::kExists : NewFile::kFailed;
  if (WriteAndClose(fd, parts)) return NewFile::kCreated;
  // The name was free and the file is ours alone (O_EXCL), so removing it takes nothing from
  // anyone; a truncated picture is worse than none.
  ::unlink(path.c_str());
  return NewFile::kFailed;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

}  // namespace gallery::platform
