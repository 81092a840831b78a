#include "platform/held_data.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace gallery::platform {

std::shared_ptr<const HeldData> HeldData::InMemory(std::string bytes) {
  std::shared_ptr<HeldData> held(new HeldData());
  held->memory_ = std::move(bytes);
  return held;
}

std::shared_ptr<const HeldData> HeldData::MapFile(const std::string& path, std::size_t size) {
  if (size == 0) return nullptr;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  void* mapped = MAP_FAILED;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) == size) {
    mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  }
  close(fd);  // the mapping keeps the file
  if (mapped == MAP_FAILED) return nullptr;
  std::shared_ptr<HeldData> held(new HeldData());
  held->path_ = path;
  held->mapped_ = static_cast<const char*>(mapped);
  held->mappedSize_ = size;
  return held;
}

HeldData::~HeldData() {
  if (mapped_) munmap(const_cast<char*>(mapped_), mappedSize_);
}

std::string_view HeldData::view() const {
  return mapped_ ? std::string_view(mapped_, mappedSize_) : std::string_view(memory_);
}

void HeldData::Release() const {
  // The pages come back from the file when read again; a reader meanwhile only waits for them.
  if (mapped_) madvise(const_cast<char*>(mapped_), mappedSize_, MADV_DONTNEED);
}

SpoolFile::SpoolFile(const std::string& folder) : path_(folder + RandomFileName()) {
  fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) {
    close(fd_);
    unlink(path_.c_str());
  }
}

bool SpoolFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::size_t>(n);
  }
  return true;
}

std::shared_ptr<const HeldData> SpoolFile::Finish() {
  if (fd_ < 0) return nullptr;
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  std::shared_ptr<const HeldData> held = closed ? HeldData::MapFile(path_, size_) : nullptr;
  if (!held) unlink(path_.c_str());
  return held;
}

std::string RandomFileName() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // No random source: the clock and the process still make a name no other writer uses.
      const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
      return std::to_string(now) + "-" + std::to_string(getpid());
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name;
}

}  // namespace gallery::platform
