#pragma once

class QWidget;

namespace gallery {

// Gives the window's controls what a screen reader says of them: the drop-down, the two buttons
// and the two labels get a name and a description saying what they are for; the drop-down also
// gets a label of its own, not shown, that screen readers name it by. Picture boxes
// describe themselves (PictureBox); InstallWindowAccessibility makes them buttons to assistive
// technology, with a "press" action that saves and a "showMenu" action.
// DescribeControls(window) once the controls exist.
void DescribeControls(QWidget& window);

// Installs, once per process, the accessibility factory for picture boxes and the window (named
// "窗口"), a frame to assistive technology. Call it before either exists; safe to call again.
void InstallWindowAccessibility();

}  // namespace gallery
