#pragma once

// Library surface: file routines on GBK Text that the program itself never calls, kept and tested
// for other callers in gallery_platform_library, which only the tests link. The program saves
// through platform/part_file.h, into the folder platform/user_dirs.h names.

#include <initializer_list>

#include "text/text.h"

namespace gallery {

// Writes the Bytes one after another into the file at path (a GBK Text, turned into the UTF-8
// name the file system uses), creating the file (mode 0644 before the umask) or cutting it to
// length 0 first. False when path is empty or cannot be converted exactly, when the file cannot
// be opened, or when a write or the close fails (what was written stays). Empty Bytes write
// nothing: WriteBytesToFile(p, {Bytes()}) empties p.
[[nodiscard]] bool WriteBytesToFile(const Text& path, std::initializer_list<Bytes> parts);

// The folder of the given kind (platform::SpecialFolder: 1 documents … 11 temporary) as a GBK
// Text ending in "/", from the XDG user directories as platform::UserFolder reads them. The
// folder is not created. Any other kind, or a folder name that GBK cannot hold, gives the empty
// Text. SpecialFolderPath(3) is e.g. "/home/ann/Desktop/".
[[nodiscard]] Text SpecialFolderPath(int kind);

}  // namespace gallery
