#include "platform/free_memory.h"

#include <malloc.h>

namespace gallery::platform {

void ReturnFreeMemory() {
  // 0: keep no slack at the top of the heap. Since glibc 2.8 this also releases free pages in
  // the middle of every arena, not only at the top of the main one.
  malloc_trim(0);
}

}  // namespace gallery::platform
