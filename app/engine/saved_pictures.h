#pragma once

// The pictures the user saved, remembered from one run to the next: for each saved picture its
// address, the size and CRC-32 of its bytes, and the file it went to, in a SQLite file of the
// program's state ($XDG_STATE_HOME/gallery-browser/saved.db). A box whose picture (same address,
// same bytes) was saved before, to a file that is still there, can say so and open its folder.
//
// The calls touch the disk: call them on a worker (the saving lane or a decoding thread). Safe
// from any thread.
//
//   auto saved = SavedPictures::Open(StateFolder() + "gallery-browser/saved.db");
//   saved->Record(url, bytes, "/home/ann/Desktop/12.jpg");
//   saved->Find(url, bytes) == "/home/ann/Desktop/12.jpg" while that file holds as many bytes.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace gallery {

// The record keeps the latest saves up to this many; older ones are forgotten.
inline constexpr int kSavedPicturesKept = 100000;

class SavedPictures {
 public:
  // The record at path (its folder made when missing, the user's alone); null when it cannot be
  // opened or made: the program then marks nothing. A damaged record is set aside and begun anew.
  [[nodiscard]] static std::shared_ptr<SavedPictures> Open(const std::string& path);
  ~SavedPictures();
  SavedPictures(const SavedPictures&) = delete;
  SavedPictures& operator=(const SavedPictures&) = delete;

  // Remembers that bytes from url were saved whole to path.
  void Record(const std::string& url, std::string_view bytes, const std::string& path);
  // The file the same bytes from url were last saved to, while a file of their size stands
  // there; nullopt otherwise.
  [[nodiscard]] std::optional<std::string> Find(const std::string& url, std::string_view bytes);

  SavedPictures(std::string path, sqlite3* db);

 private:
  const std::string path_;
  std::mutex mutex_;
  sqlite3* db_;
};

}  // namespace gallery
