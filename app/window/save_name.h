#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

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
[[nodiscard]] QString SuggestedSaveName(const QString& album, BoxNumber box, std::string_view bytes,
                                        int maxBytes);

// The file types "另存为…" offers: all pictures, each picture format the program knows on its
// own (JPEG, PNG, GIF, WebP, AVIF, BMP), and all files.
[[nodiscard]] QStringList SaveAsFilters();
// The one of SaveAsFilters for a file name's extension; all pictures for any other.
// SaveAsFilterFor("1004-03.png") is "PNG (*.png)".
[[nodiscard]] QString SaveAsFilterFor(const QString& fileName);

}  // namespace gallery
