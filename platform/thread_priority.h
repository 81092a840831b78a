#pragma once

namespace gallery::platform {

// Lowers the calling thread's own priority to the nice value niceness (a Linux thread's nice
// value is its own), so that a window thread sharing few cores with it stays quick. Best effort:
// false when the system refuses, and the thread then keeps its priority.
// LowerThisThread(5) in a worker leaves the window thread (nice 0) ahead of it.
bool LowerThisThread(int niceness);

}  // namespace gallery::platform
