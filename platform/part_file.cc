#include "platform/part_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/file_write.h"

namespace gallery::platform {
namespace {

constexpr std::string_view kPartPrefix = ".";
constexpr std::string_view kPartSuffix = ".part";

// Flushes the folder's entries; a file system that cannot flush a folder (EINVAL) keeps its
// names by other means, and is taken as flushed.
bool SyncFolder(int folderFd) { return ::fsync(folderFd) == 0 || errno == EINVAL; }

// Gives the file at `from` the name `to` unless `to` exists: 0, or the errno of the failure.
int RenameNoReplace(int folderFd, const char* from, const char* to) {
  if (::renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0) return 0;
  // File systems without the flag: a hard link never replaces its target either.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(folderFd, from, folderFd, to, 0) != 0) return errno;
  ::unlinkat(folderFd, from, 0);
  return 0;
}

}  // namespace

std::string PartName(std::string_view name) {
  // A final name may take all the bytes a folder allows a name (NAME_MAX, 255 on Linux's file
  // systems); its temporary name keeps what fits of it, cut before a UTF-8 character, not inside.
  constexpr std::size_t kMostStem = 255 - kPartPrefix.size() - kPartSuffix.size();
  if (name.size() > kMostStem) {
    std::size_t cut = kMostStem;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  std::string part;
  part.reserve(kPartPrefix.size() + name.size() + kPartSuffix.size());
  part.append(kPartPrefix).append(name).append(kPartSuffix);
  return part;
}

PartFile::PartFile(const std::string& folder)
    : folderFd_(folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

PartFile::~PartFile() {
  if (!partName_.empty()) ::unlinkat(folderFd_, partName_.c_str(), 0);
  if (folderFd_ >= 0) ::close(folderFd_);
}

PartResult PartFile::Write(const std::string& name, std::string_view content) {
  if (folderFd_ < 0 || !partName_.empty() || name.empty()) return PartResult::kFailed;
  const std::string part = PartName(name);
  const int fd = ::openat(folderFd_, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? PartResult::kExists : PartResult::kFailed;
  // The name is ours alone now (O_EXCL): until it is published, removing it takes nothing from
  // anyone.
  partName_ = part;
  const bool whole = WriteAll(fd, content) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !whole) {
    ::unlinkat(folderFd_, partName_.c_str(), 0);
    partName_.clear();
    return PartResult::kFailed;
  }
  return PartResult::kDone;
}

PartResult PartFile::Publish(const std::string& name) {
  if (partName_.empty() || name.empty()) return PartResult::kFailed;
  const int error = RenameNoReplace(folderFd_, partName_.c_str(), name.c_str());
  if (error == EEXIST) return PartResult::kExists;
  if (error != 0) return PartResult::kFailed;
  partName_.clear();
  if (!SyncFolder(folderFd_)) {
    // The name may not survive a power loss: the save has not succeeded, and the file, made by
    // this object alone, goes again.
    ::unlinkat(folderFd_, name.c_str(), 0);
    return PartResult::kFailed;
  }
  return PartResult::kDone;
}

PartResult PartFile::Replace(const std::string& name) {
  if (partName_.empty() || name.empty()) return PartResult::kFailed;
  if (::renameat(folderFd_, partName_.c_str(), folderFd_, name.c_str()) != 0) {
    return PartResult::kFailed;
  }
  partName_.clear();
  // The old file is gone already; what is left to fail is only the name's way to the disk.
  return SyncFolder(folderFd_) ? PartResult::kDone : PartResult::kFailed;
}

int RemoveStalePartFiles(const std::string& folder, std::chrono::seconds olderThan,
                         const std::function<bool(std::string_view)>& isOurs) {
  DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (!dir) return 0;
  const int fd = ::dirfd(dir);
  const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(olderThan.count());
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= kPartPrefix.size() + kPartSuffix.size() || !name.starts_with(kPartPrefix) ||
        !name.ends_with(kPartSuffix) ||
        !isOurs(name.substr(kPartPrefix.size(),
                            name.size() - kPartPrefix.size() - kPartSuffix.size()))) {
      continue;
    }
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_mtime >= cutoff) {
      continue;
    }
    removed += ::unlinkat(fd, entry->d_name, 0) == 0;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace gallery::platform
