#pragma once

#include <initializer_list>

#include "text/text.h"

namespace gallery {

// Writes the Bytes one after another into the file at path (a GBK Text, turned into the UTF-8
// name the file system uses), creating the file or cutting it to length 0 first. False when path
// is empty or cannot be converted exactly, when the file cannot be opened, or when a write fails
// (what was written stays). Empty Bytes write nothing: WriteBytesToFile(p, {Bytes()}) empties p.
[[nodiscard]] bool WriteBytesToFile(const Text& path, std::initializer_list<Bytes> parts);

// What WriteBytesToNewFile did.
enum class NewFileResult { kCreated, kExists, kFailed };

// Writes the Bytes into a new file at path, only when no file of that name exists: the creation
// is exclusive, so nothing is ever replaced, not even a file made by another writer at the same
// moment. kExists when the name is taken; kFailed for an empty or unconvertible path or a file
// that cannot be made or written completely; a failed call leaves no file behind.
[[nodiscard]] NewFileResult WriteBytesToNewFile(const Text& path,
                                                std::initializer_list<Bytes> parts);

// Makes the folder at path (a GBK Text) with every missing parent. True when the folder exists
// afterwards; false for an empty or unconvertible path or a folder that cannot be made.
// CreateFolderPath("/home/ann/Desktop/") makes ~/Desktop when it is missing.
[[nodiscard]] bool CreateFolderPath(const Text& path);

// Folder kinds SpecialFolderPath knows.
enum SpecialFolder : int {
  kFolderDocuments = 1,   // XDG_DOCUMENTS_DIR, else the home folder
  kFolderFavorites = 2,   // no counterpart on Linux: always empty
  kFolderDesktop = 3,     // XDG_DESKTOP_DIR, else ~/Desktop
  kFolderFonts = 4,       // $XDG_DATA_HOME/fonts
  kFolderStartMenu = 5,   // $XDG_DATA_HOME/applications
  kFolderPrograms = 6,    // $XDG_DATA_HOME/applications
  kFolderStartup = 7,     // $XDG_CONFIG_HOME/autostart
  kFolderAppData = 8,     // $XDG_CONFIG_HOME
  kFolderSystemRoot = 9,  // /usr
  kFolderSystem = 10,     // /usr/lib
  kFolderTemporary = 11,  // $TMPDIR, else /tmp
};

// The folder of the given kind as a GBK Text ending in "/", read from the XDG user directories
// ($XDG_CONFIG_HOME/user-dirs.dirs) the way desktop environments read them. The folder is not
// created. Any other kind, or a folder name that GBK cannot hold, gives the empty Text.
// SpecialFolderPath(3) is e.g. "/home/ann/Desktop/".
[[nodiscard]] Text SpecialFolderPath(int kind);

}  // namespace gallery
