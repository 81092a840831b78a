// libcurl set up for a test binary before main runs, and so before any test starts a thread;
// never cleaned up, since servers and fetches of static lifetime may outlive main.

#include <curl/curl.h>

namespace {
[[maybe_unused]] const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}  // namespace
