// libcurl set up for a test binary before main runs, and so before any test starts a thread;
// never cleaned up, since servers and fetches of static lifetime may outlive main. The process's
// share and connection pool come right after.

#include <curl/curl.h>

#include "web/curl_share.h"

namespace {
[[maybe_unused]] const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
[[maybe_unused]] const bool kShareReady = (gallery::InitCurlShare(), true);
}  // namespace
