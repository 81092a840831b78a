#pragma once

class QWidget;

namespace gallery {

class AnimationClock;

// Runs clock only while window can be seen: shown, not minimised, exposed (a window on another
// workspace is not), and on X11 not fully covered by other windows. Lives as long as window.
void RunClockWhileSeen(QWidget& window, AnimationClock& clock);

}  // namespace gallery
