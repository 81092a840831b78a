// libcurl set up for a test binary before main runs, and so before any test starts a thread;
// never cleaned up, since servers and fetches of static lifetime may outlive main. The process's
// share and connection pool come right after.
//
// Transfers follow the proxy variables of the environment unless told otherwise; the machine's
// own (a CI runner behind a proxy) are cleared first, so that every request of a test goes
// straight to its loopback server unless the test itself sets a proxy.

#include <curl/curl.h>

#include <cstdlib>
#include <initializer_list>

#include "web/curl_share.h"

namespace {

bool ClearProxyVariables() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
  return true;
}

[[maybe_unused]] const bool kProxiesCleared = ClearProxyVariables();
[[maybe_unused]] const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
[[maybe_unused]] const bool kShareReady = (gallery::InitCurlShare(), true);
}  // namespace
