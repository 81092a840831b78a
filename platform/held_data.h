#pragma once

// Bytes kept for as long as something needs them: in memory, or, for large ones, mapped read-only
// from a file on disk, so that the memory they take is the kernel's page cache, given back when
// Release says the bytes are not being read. A mapped file may be unlinked meanwhile (the disk
// cache evicts it, another process tidies it away): the mapping keeps its bytes. Immutable, and
// safe to read from any thread.
//
//   auto held = HeldData::MapFile("/home/ann/.cache/gallery-browser/bodies/3f…", 62914560);
//   Decode(held->view());
//   held->Release();

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace gallery::platform {

class HeldData {
 public:
  [[nodiscard]] static std::shared_ptr<const HeldData> InMemory(std::string bytes);
  // The file at path, mapped, when it holds exactly size bytes (more than none); null otherwise.
  [[nodiscard]] static std::shared_ptr<const HeldData> MapFile(const std::string& path,
                                                               std::size_t size);
  ~HeldData();
  HeldData(const HeldData&) = delete;
  HeldData& operator=(const HeldData&) = delete;

  [[nodiscard]] std::string_view view() const;
  [[nodiscard]] std::size_t size() const { return view().size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  // The file mapped; empty for bytes in memory, and for a file without a name.
  [[nodiscard]] const std::string& path() const { return path_; }
  // What the bytes take of the program's own memory: all of them in memory, none mapped.
  [[nodiscard]] std::size_t MemoryBytes() const { return mapped_ ? 0 : memory_.size(); }
  // Mapped bytes leave the program's resident memory until read again.
  void Release() const;

 private:
  friend class SpoolFile;
  HeldData() = default;
  [[nodiscard]] static std::shared_ptr<const HeldData> Map(int fd, std::size_t size,
                                                           std::string path);

  std::string memory_;
  std::string path_;
  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};

// A file made to receive a body as it arrives: the user's alone (0600), in a folder, under a
// random name or under none (O_TMPFILE: it goes with the last mapping of it, even after a crash).
// Whatever is not handed over by Finish is removed when it goes.
class SpoolFile {
 public:
  enum class Name { kRandom, kNone };
  // A new file in folder ("/" at its end); !ok() when it cannot be made.
  explicit SpoolFile(const std::string& folder, Name name = Name::kRandom);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  [[nodiscard]] bool ok() const { return fd_ >= 0; }
  // Appends bytes; false when they could not all be written (a full disk).
  [[nodiscard]] bool Write(std::string_view bytes);
  [[nodiscard]] std::size_t size() const { return size_; }
  // What was written, mapped; a named file stays under its name for whoever takes it, who removes
  // it when it is not wanted. Null (and the file removed) when it cannot be mapped.
  [[nodiscard]] std::shared_ptr<const HeldData> Finish();

 private:
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

// 32 hexadecimal digits from the kernel's random source: a file name no other writer picks.
[[nodiscard]] std::string RandomFileName();

}  // namespace gallery::platform

namespace gallery {
using platform::HeldData;
}  // namespace gallery
