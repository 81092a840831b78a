#pragma once

// The process's transfers all run on one libcurl multi handle, driven by one thread, which also
// runs the completions of web/transfer.h and its timers. So requests share one connection cache:
// HTTP/2 requests to one origin multiplex over one connection, and HTTP/1.1 requests to one host
// use at most MaxHostConnections() connections, the rest waiting in libcurl's queue in the order
// they came, after the host gate (web/host_gate.h) let them start. The thread sleeps in
// curl_multi_poll until a socket, one of libcurl's own timers, a stall limit or a timer of ours is
// due, or until it is woken for new work.

namespace gallery {

// Connections per host for HTTP/1.1 until SetMaxHostConnections says otherwise (browsers use 6).
inline constexpr long kDefaultHostConnections = 6;
// Connections kept open in all, busy or idle.
inline constexpr long kMaxCachedConnections = 32;

// Starts the loop's thread unless it runs already; transfers start it themselves when needed.
void StartCurlLoop();
// Ends every transfer, running or just handed over, as cancelled; runs the timers still pending
// (what they start ends at once); stops the loop's thread and waits for it. Later transfers end at
// once. Called by CurlGlobal before libcurl is cleaned up; a program that ends with quick_exit
// leaves the thread to the end of the process instead.
void StopCurlLoop();

// Bounds the connections to any one host (1 … 8); takes effect for transfers started afterwards.
// SetMaxHostConnections(1) makes every request to a host wait for the one before it.
void SetMaxHostConnections(long connections);
[[nodiscard]] long MaxHostConnections();

// Spaces the starts of requests to any one host (scheme, host and port) so that at most
// perSecond start in a second; 0 (the default) sets no limit. Requests held back wait in the
// order they came and count towards no timeout. Whatever the limit, a response 429 or 503 with
// Retry-After of at most kMaxHostPause (web/host_gate.h) holds back every request to its host that
// has not started yet, for that long; a longer one holds back nothing.
void SetRequestsPerSecond(double perSecond);

}  // namespace gallery
