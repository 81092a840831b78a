#pragma once

#include "app/controls.h"

namespace gallery {

// Saves the bytes of picture box `box`, unchanged, to a new file in the desktop folder named by a
// random number from 0 to 32767 and ".jpg". An existing file is never replaced: when the drawn
// name is taken, the next free number counting up (after 32767, from 0) is used, and when all
// 32768 are taken nothing is written. Nothing is reported.
void SavePicture(Controls& controls, int box);

}  // namespace gallery
