#pragma once

namespace gallery::platform {

// Hands the memory the allocator holds free back to the system, in every thread's arena. glibc
// keeps freed blocks of up to tens of MB for reuse, so a few large temporary buffers (one
// oversized page) would otherwise stay resident for as long as the process runs. Costs a walk
// over the free lists: call it after work that had such buffers, not routinely.
// It also stops glibc from raising its mmap threshold, so that later large buffers keep being
// mapped and given back on their own.
// ReturnFreeMemory() after a 60 MB page was refused brings the resident size back down.
void ReturnFreeMemory();

}  // namespace gallery::platform
