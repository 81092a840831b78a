/*
 * Sets the calling thread's nice value by its kernel thread id; true on success.
 */
#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gallery::platform {

bool LowerThisThread(int niceness) {
  return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), niceness) == 0;
}

}  // namespace gallery::platform
