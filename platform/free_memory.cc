#include "platform/free_memory.h"

#include <malloc.h>

namespace gallery::platform {
namespace {

// Blocks at least this large get a mapping of their own, which goes back to the system when
// freed.
constexpr int kMmapThresholdBytes = 1 << 20;

}  // namespace

void ReturnFreeMemory() {
  // glibc raises its mmap threshold (up to 32 MiB) each time a mapped block is freed, so after
  // one oversized page the next page-sized buffers would come from the heap, where fragments of
  // them stay resident: each further oversized page left tens of MB behind. A threshold set once
  // stays where it is.
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
  // 0: keep no slack at the top of the heap. Since glibc 2.8 this also releases free pages in
  // the middle of every arena, not only at the top of the main one.
  malloc_trim(0);
}

}  // namespace gallery::platform
