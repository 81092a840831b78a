#pragma once

#include <QString>

#include "app/engine/box_number.h"
#include "text/text.h"

namespace gallery {

// The longest file name the folder takes, in bytes: what the file system says for it (pathconf),
// or 255, the common limit, where it cannot say.
[[nodiscard]] int NameMaxBytes(const QString& folder);

// The name "另存为…" suggests: album, box as the window numbers it (1 … 17), and the extension
// the bytes call for, e.g. "1004-03.png". Characters a file name cannot hold become "_". A long
// album id is cut, a whole character at a time, so that the name takes at most maxBytes bytes in
// the file system's encoding and keeps its box and extension: a dialog offered a longer name
// would refuse to save without saying why.
[[nodiscard]] QString SuggestedSaveName(const QString& album, BoxNumber box, const Bytes& bytes,
                                        int maxBytes);

}  // namespace gallery
