#pragma once

#include <curl/curl.h>

namespace gallery {

// Initialises libcurl once per process; every libcurl user calls this before its first handle.
void EnsureCurlInitialized();

}  // namespace gallery
