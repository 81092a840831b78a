#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace gallery::testing {

// A file size limit of 0 for the life of the object: every non-empty write fails, even for root
// (with SIGXFSZ ignored the write returns EFBIG), as on a full disk.
class ScopedNoFileGrowth {
 public:
  ScopedNoFileGrowth() {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~ScopedNoFileGrowth() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  ScopedNoFileGrowth(const ScopedNoFileGrowth&) = delete;
  ScopedNoFileGrowth& operator=(const ScopedNoFileGrowth&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_{};
};

}  // namespace gallery::testing
