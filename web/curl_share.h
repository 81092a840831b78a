#pragma once

// What libcurl transfers share across the process: one share object for cookies, DNS answers and
// TLS sessions. Connections live in the transfer loop's one multi handle (web/curl_loop.h), not
// in the share: libcurl documents its shared connection cache (CURL_LOCK_DATA_CONNECT) as
// unsupported between threads that transfer at the same time. Every request is still built anew
// on its own easy handle; only a connection (and the DNS answer and TLS session behind it) may be
// one an earlier request left. A connection idle for longer than kMaxIdleSeconds is closed
// instead of reused; a pooled connection the server has closed is noticed by libcurl before
// reuse, and a request that meets a dead reused connection before any response byte arrived is
// sent again by libcurl on a new connection.

#include <curl/curl.h>

#include "web/curl_loop.h"

namespace gallery {

inline constexpr long kMaxIdleSeconds = 30;

// Creates the process's share object; call once from main, after libcurl's global set-up
// (CurlGlobal) and before any thread starts. Later calls do nothing; the first transfer creates it
// too if main did not. The transfer loop's thread starts with the first transfer, so that a
// process forking before then (a refusal window, a test's child) forks with no other thread.
void InitCurlShare();

// The process's share object (cookies, DNS, TLS sessions), with one lock per kind of data. It is
// never destroyed. A transfer's cookie engine stays off unless the transfer turns it on, so the
// cookies in it reach only transfers that ask for them.
[[nodiscard]] CURLSH* ProcessCurlShare();

}  // namespace gallery
