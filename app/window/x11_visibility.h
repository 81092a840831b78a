#pragma once

// X11's word on whether a top-level window is fully covered by others. Qt keeps a covered window
// "exposed", so the window's visibility events are asked for here and read from the event stream.
// On other platforms both calls do nothing.

#include <QByteArray>
#include <QWindow>
#include <optional>

namespace gallery {

// Adds visibility events to those the X server sends for window; false where there is no X11.
bool AskForVisibilityEvents(WId window);

// Of a native event Qt hands its filters: whether window is now fully covered, when the event
// says so; nullopt for any other event.
[[nodiscard]] std::optional<bool> CoveredByEvent(const QByteArray& eventType, void* message,
                                                 WId window);

}  // namespace gallery
