#pragma once

class QWidget;

namespace gallery {

class AnimationClock;

// Runs clock only while window can be seen: shown, not minimised, and exposed (a window that is
// fully covered, or on another workspace, is not exposed on platforms that say so, X11 through
// its visibility events and Wayland through its frame callbacks). Lives as long as window.
void RunClockWhileSeen(QWidget& window, AnimationClock& clock);

}  // namespace gallery
