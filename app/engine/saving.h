#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "text/text.h"

namespace gallery {

// What became of one press on a picture.
struct SaveOutcome {
  enum class Kind {
    kSaved,          // written whole to `path`
    kNothingToSave,  // the box holds no picture (no bytes): nothing was written
    kNoFolder,       // the desktop folder cannot be made (a file of that name, no access, ...)
    kWriteFailed,    // the file could not be written (read-only folder, full disk, ...)
    kNoFreeName,     // all 32768 names are taken in the folder
    kExists,         // SavePictureAs: a file has that name, and it was not to be replaced
  };
  Kind kind = Kind::kNoFolder;
  // The file written for kSaved; otherwise the desktop folder (empty for kNothingToSave). Bytes
  // as the file system has them, not necessarily UTF-8 and never GBK: show them with
  // QFile::decodeName.
  std::string path;
};

// The desktop folder as bytes, ending in "/": XDG_DESKTOP_DIR of the user's user-dirs.dirs, else
// ~/Desktop. Any name the system can hold, including ones GBK cannot and ones that are not valid
// UTF-8. The folder may not exist yet. DesktopFolder() is e.g. "/home/ann/바탕화면/".
[[nodiscard]] std::string DesktopFolder();

// The file name extension for picture bytes, read from their first bytes as SniffPicture reads
// them (app/pictures/picture_format.h): ".png", ".gif", ".webp", ".avif" or ".bmp" for those
// formats, ".jpg" for anything else (JPEG or not a picture).
// PictureExtension(Bytes(std::string("GIF89a..."))) is ".gif".
[[nodiscard]] std::string_view PictureExtension(std::string_view content);
[[nodiscard]] inline std::string_view PictureExtension(const Bytes& content) {
  return PictureExtension(content.view());
}

// Saves content, unchanged, to a new file in the desktop folder (made with its parents when
// missing) named by a random number from 0 to 32767 and PictureExtension. An existing file is
// never replaced: when the drawn name is taken, the next free number counting up (after 32767,
// from 0) is used. The file is whole or absent: it is written as ".<name>.part", flushed to disk,
// and only then given its name, so a kill or a power loss never leaves part of a picture under a
// picture's name, and a failed save leaves nothing behind. Empty content saves nothing
// (kNothingToSave). Nothing is ever written anywhere but the desktop folder. Safe to call from any
// thread; it waits for the disk, so a window hands it to the saving lane (background_work.h).
// SavePictureBytes(Bytes(png)) is {kSaved, "/home/ann/Desktop/12345.png"}.
[[nodiscard]] SaveOutcome SavePictureBytes(std::string_view content);
[[nodiscard]] inline SaveOutcome SavePictureBytes(const Bytes& content) {
  return SavePictureBytes(content.view());
}

// Saves content, unchanged, to the file at path (bytes, absolute), whole or absent like
// SavePictureBytes: written as a hidden temporary file in the same folder, flushed, then given
// its name. An existing file of that name is replaced only when mayReplace says the user agreed
// (and then in one step: a reader sees the old file or the new one); otherwise nothing is written
// and the outcome is kExists. The folder must exist. `path` of the outcome is the file for kSaved,
// else path itself. Safe from any thread; it waits for the disk.
// SavePictureAs(Bytes(png), "/home/ann/Pictures/1004-03.png", false) is {kSaved, that path}.
[[nodiscard]] SaveOutcome SavePictureAs(std::string_view content, const std::string& path,
                                        bool mayReplace);
[[nodiscard]] inline SaveOutcome SavePictureAs(const Bytes& content, const std::string& path,
                                               bool mayReplace) {
  return SavePictureAs(content.view(), path, mayReplace);
}

// Whether a file stood at path by `when`: it exists and its status last changed no later (a file
// made or replaced after `when` did not). For a save-as dialog's answer: a file that was there when
// the dialog asked about replacing it may be replaced; one that came later may not (to within the
// file system's clock, a few milliseconds).
// FileExistedBy("/home/ann/a.png", answeredAt) is false when a.png was written after answeredAt.
[[nodiscard]] bool FileExistedBy(const std::string& path,
                                 std::chrono::system_clock::time_point when);

// Removes from folder the temporary files of saves cut short (".<number><extension>.part" as
// SavePictureBytes names them) that are more than a day old; other files stay, and so do those
// of saves that may still be under way in another instance. Returns how many it removed. The
// program calls it once at start-up: SweepStalePartFiles(DesktopFolder()).
int SweepStalePartFiles(const std::string& folder);

}  // namespace gallery
