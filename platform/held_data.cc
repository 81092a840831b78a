/*
 * Holds bytes either in a string or as a read-only shared mapping of a regular file, and spools a
 * body into a file that becomes such a mapping. Write counts bytes in size_, and Finish passes
 * that count to HeldData::Map, which maps only when fstat shows the file holds exactly that many.
 * The descriptor can be closed once mapped, and the mapping is undone when the HeldData goes.
 */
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
  // The constructor is private, so the object is made with new instead of std::make_shared.
  std::shared_ptr<HeldData> held(new HeldData());
  held->memory_ = std::move(bytes);
  return held;
}

std::shared_ptr<const HeldData> HeldData::MapFile(const std::string& path, std::size_t size) {
  if (size == 0) return nullptr;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::shared_ptr<const HeldData> held = Map(fd, size, path);
  close(fd);  // the mapping keeps the file
  return held;
}

std::shared_ptr<const HeldData> HeldData::Map(int fd, std::size_t size, std::string path) {
  struct stat info {};
  // An empty file is refused, since mmap takes no zero length. So is a file whose size no longer
  // matches the size given.
  if (size == 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) != size) {
    return nullptr;
  }
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return nullptr;
  std::shared_ptr<HeldData> held(new HeldData());
  held->path_ = std::move(path);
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

SpoolFile::SpoolFile(const std::string& folder, Name name) {
  if (name == Name::kNone) {
    // O_TMPFILE makes an unnamed file in folder; path_ stays empty, so nothing is unlinked later.
    fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return;
  }
  path_ = folder + RandomFileName();
  // O_EXCL fails the open instead of reusing a file that already has this name.
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

SpoolFile::~SpoolFile() {
  if (fd_ < 0) return;
  close(fd_);
  if (!path_.empty()) unlink(path_.c_str());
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
  // Map compares size_ with the file, so a spool with nothing written yields null and a named file
  // is unlinked below.
  std::shared_ptr<const HeldData> held = HeldData::Map(fd_, size_, path_);
  // A write the disk refused may show only now.
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  // A failed close drops the mapping as well, since the bytes written may be incomplete.
  if (!closed) held.reset();
  if (!held && !path_.empty()) unlink(path_.c_str());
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
    // Each byte gives two hex digits, high nibble first: 16 bytes make 32 digits.
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name;
}

}  // namespace gallery::platform
