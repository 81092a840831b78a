#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// Files that are whole or absent: written under a temporary name, flushed to disk, and only then
// given their final name, as browsers and download tools save downloads. A kill or a power loss at
// any moment leaves either no file under a final name or the complete one; at worst a temporary
// file remains, which RemoveStalePartFiles clears later.

namespace gallery::platform {

// What a step of PartFile did.
enum class PartResult {
  kDone,
  kExists,  // the name is taken; nothing was replaced
  kFailed,  // the folder cannot be opened, a write or flush failed (full disk, read-only, ...)
};

// One file being saved into a folder (a path as bytes, any bytes but zero). Write puts the content
// into ".<name>.part", the temporary name, and Publish then gives it final names until one is
// free. Whatever has not been published when the object goes is removed. Not for sharing between
// threads; separate objects may work in the same folder at once.
//   PartFile file("/home/ann/Desktop/");
//   if (file.Write("7.jpg", bytes) == PartResult::kDone) file.Publish("7.jpg");
class PartFile {
 public:
  explicit PartFile(const std::string& folder);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates ".<name>.part" exclusively (kExists when another save holds that name), writes the
  // content whole and flushes it to disk (fsync). Once per object; kFailed removes what it made.
  [[nodiscard]] PartResult Write(const std::string& name, std::string_view content);

  // Gives the written file the final name `name` in the same folder without ever replacing a
  // file (renameat2 with RENAME_NOREPLACE, else linkat and an unlink of the temporary name), then
  // flushes the folder so the name is on disk too. kExists leaves the written file for another
  // name; kDone means the whole file is on disk under `name`.
  [[nodiscard]] PartResult Publish(const std::string& name);

  // Gives the written file the final name `name` in one rename, replacing a file of that name if
  // there is one, then flushes the folder. For a replacement the user asked for: at no moment is
  // there half a file under `name`, and a kill leaves at worst the temporary file.
  [[nodiscard]] PartResult Replace(const std::string& name);

 private:
  int folderFd_ = -1;
  std::string partName_;  // the temporary name while a written file has it
};

// The temporary name of a final name: PartName("7.jpg") is ".7.jpg.part". Of a final name too
// long for that to fit in 255 bytes, as much as fits is kept.
[[nodiscard]] std::string PartName(std::string_view name);

// Removes, from folder, the temporary files whose final name isOurs accepts and that were last
// written more than olderThan ago: saves cut short by a kill or a power loss. Other files, and
// temporary files of saves that may still be under way, stay. Returns how many were removed.
// RemoveStalePartFiles("/home/ann/Desktop/", 24h, isOurs) removes a ".7.jpg.part" of last week.
int RemoveStalePartFiles(const std::string& folder, std::chrono::seconds olderThan,
                         const std::function<bool(std::string_view)>& isOurs);

}  // namespace gallery::platform
