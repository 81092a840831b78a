#pragma once

#include <curl/curl.h>

#include "web/curl_loop.h"

namespace gallery {

// libcurl for the whole process: made once at the top of main, before any thread starts, and
// kept until main returns (libcurl's rule for curl_global_init and curl_global_cleanup).
class CurlGlobal {
 public:
  CurlGlobal() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    StopCurlLoop();  // no transfer may run while libcurl is cleaned up
    if (ok_) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace gallery
