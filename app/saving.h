#pragma once

#include "app/controls.h"
#include "text/text.h"

namespace gallery {

// What became of one press on a picture.
struct SaveOutcome {
  enum class Kind {
    kSaved,        // written whole to `path`
    kNoFolder,     // the desktop folder cannot be named in GBK or cannot be made
    kWriteFailed,  // the file could not be written (read-only folder, full disk, ...)
    kNoFreeName,   // all 32768 names are taken in the folder
  };
  Kind kind = Kind::kNoFolder;
  Text path;  // the file written for kSaved; otherwise the desktop folder, empty when unnamed
};

// Saves the bytes of picture box `box`, unchanged, to a new file in the desktop folder
// (XDG_DESKTOP_DIR, else ~/Desktop; made with its parents when missing) named by a random number
// from 0 to 32767 and ".jpg". An existing file is never replaced: when the drawn name is taken,
// the next free number counting up (after 32767, from 0) is used. Nothing is ever written
// anywhere but the desktop folder, and a failed save leaves no file behind. The outcome says
// which file was written or why none was, for the caller to tell the user.
[[nodiscard]] SaveOutcome SavePicture(Controls& controls, int box);

// The same for bytes already taken from a box; safe from any thread.
[[nodiscard]] SaveOutcome SavePictureBytes(const Bytes& content);

}  // namespace gallery
