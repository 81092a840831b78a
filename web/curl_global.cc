/*
 * Runs libcurl's global setup at most once, however many threads call.
 */
#include "web/curl_global.h"

#include <mutex>

namespace gallery {

void EnsureCurlInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace gallery
