#pragma once

#include <curl/curl.h>

namespace gallery {

// Initialises libcurl once per process; every libcurl user calls this before its first handle.
void EnsureCurlInitialized();

// The process's in-memory cookie store shared by raw fetches that carry no cookie text of their
// own, safe across threads. It lives as long as the process and is never written to disk.
[[nodiscard]] CURLSH* SharedCookieStore();

}  // namespace gallery
