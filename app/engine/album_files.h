#pragma once

// Where a whole album is saved, and how each of its pictures is written there: whole or absent,
// never twice. An album goes to its own folder, `<base><album id>/`, and its pictures are named by
// album and box, `<album id>-<box><extension>` with the box as two digits (02 … 18) and the
// extension the bytes call for (PictureExtension), so a folder of albums sorts as the site does.
// Files are written as hidden temporary files first and only then given their names, as every
// save of the program is; a name that exists is never replaced.

#include <string>

#include "app/engine/box_number.h"
#include "text/text.h"

namespace gallery {

// The folder of an album under base (bytes, ending in "/"): base, the id as a file name, and "/".
// The id is written in UTF-8; a "/" in it becomes "%2F" and a leading "." "%2E", so an id can
// neither leave base ("..") nor hide; an id too long for a file name is cut to fit, a whole
// character at a time. AlbumFolder("/home/ann/Desktop/", "1004") is "/home/ann/Desktop/1004/".
[[nodiscard]] std::string AlbumFolder(const std::string& base, const Text& albumId);

// The name of a box's picture without its extension: AlbumPictureStem("1004", box 2) is
// "1004-02". Cut like the folder's name, so that the stem, a " (99)" and an extension still fit.
[[nodiscard]] std::string AlbumPictureStem(const Text& albumId, BoxNumber box);

// The path of the picture already saved in folder under stem and any of the picture extensions;
// empty when there is none. A file under such a name was only ever given it whole.
[[nodiscard]] std::string SavedAlbumPicture(const std::string& folder, const std::string& stem);

struct AlbumPictureOutcome {
  enum class Kind {
    kSaved,         // written whole to `path`
    kAlreadyThere,  // `path` holds these very bytes already: nothing was written
    kFailed,        // the folder cannot be made or written (`path` is the folder)
  };
  Kind kind = Kind::kFailed;
  std::string path;
};

// Saves bytes, unchanged, in folder (made with its parents when missing) as stem + extension.
// When that name holds other bytes (the site changed the picture, or the user the file), they
// stay, and the new picture takes the first free "stem (2)", "stem (3)" …; when it holds the same
// bytes, nothing is written. Safe from any thread, and with other processes saving into the same
// folder; it waits for the disk.
// SaveAlbumPicture(png, "/home/ann/Desktop/1004/", "1004-02") is
// {kSaved, "/home/ann/Desktop/1004/1004-02.png"}.
[[nodiscard]] AlbumPictureOutcome SaveAlbumPicture(std::string_view bytes,
                                                   const std::string& folder,
                                                   const std::string& stem);

// Removes from an album's folder the temporary files of saves cut short more than a day ago.
int SweepAlbumFolder(const std::string& folder);

}  // namespace gallery
