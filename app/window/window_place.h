#pragma once

// Where the window was left, and how large: kept with the program's state (QSettings in its user
// scope, which the program points at $XDG_STATE_HOME/gallery-browser/) when it closes, and given
// back at the next start.

#include <optional>

#include "text/text.h"

class QWidget;

namespace gallery {

// Gives window the size, position and maximised state it was closed with, moved onto the screens
// there are now when it would lie off them. False, leaving window as it is, when nothing usable
// was kept.
bool RestoreWindowPlace(QWidget& window);

// Keeps window's size, position and maximised state for the next start.
void KeepWindowPlace(const QWidget& window);

// The album shown when the program last closed (start = last reopens it); nullopt when none was.
[[nodiscard]] std::optional<Text> LastAlbum();
// Keeps the album on screen for the next start.
void KeepLastAlbum(const Text& id);

}  // namespace gallery
