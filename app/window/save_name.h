#pragma once

#include <QString>

#include "app/engine/box_number.h"
#include "text/text.h"

namespace gallery {

// The longest file name Linux's file systems take, in bytes (NAME_MAX). Not asked of the folder
// itself: the window thread never touches the folder, which may hang (a network share).
inline constexpr int kNameMaxBytes = 255;

// The name "另存为…" suggests: album, box as the window numbers it (1 … 17), and the extension
// the bytes call for, e.g. "1004-03.png". Characters a file name cannot hold become "_". A long
// album id is cut, a whole character at a time, so that the name takes at most maxBytes bytes in
// the file system's encoding and keeps its box and extension: a dialog offered a longer name
// would refuse to save without saying why.
[[nodiscard]] QString SuggestedSaveName(const QString& album, BoxNumber box, const Bytes& bytes,
                                        int maxBytes);

}  // namespace gallery
