#pragma once

class QWidget;

namespace gallery {

// Gives the window's controls what a screen reader says of them: the drop-down, the two buttons
// and the two labels get a name and a description saying what they are for. Picture boxes
// describe themselves (PictureBox); InstallPictureBoxAccessibility makes them buttons to
// assistive technology, with a "press" action that saves and a "showMenu" action.
// DescribeControls(window) once the controls exist.
void DescribeControls(QWidget& window);

// Installs, once per process, the accessibility factory for picture boxes. Safe to call again.
void InstallPictureBoxAccessibility();

}  // namespace gallery
