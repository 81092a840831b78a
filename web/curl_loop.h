#pragma once

// The process's transfers all run on one libcurl multi handle, driven by one thread. Callers stay
// blocking: a CurlTransfer hands its easy handle to the loop and waits for what it needs, while
// the loop moves the bytes of every transfer at once. So requests from many worker threads share
// one connection cache: HTTP/2 requests to one origin multiplex over one connection, and HTTP/1.1
// requests to one host use at most MaxHostConnections() connections, the rest waiting in libcurl's
// queue in the order they came.
//
// The loop also ends transfers that stalled (no byte moved for their stall limit, measured from
// the last byte, checked every kStallCheckMilliseconds) and those whose cancel flag was raised.

#include <atomic>
#include <chrono>

namespace gallery {

class CurlTransfer;

// How often the loop looks for stalled and cancelled transfers while any runs.
inline constexpr int kStallCheckMilliseconds = 50;
// Connections per host for HTTP/1.1 until SetMaxHostConnections says otherwise (browsers use 6).
inline constexpr long kDefaultHostConnections = 6;
// Connections kept open in all, busy or idle.
inline constexpr long kMaxCachedConnections = 32;

// Starts the loop's thread unless it runs already; transfers start it themselves when needed.
void StartCurlLoop();
// Ends every running transfer, stops the loop's thread and waits for it. Later transfers fail at
// once. Called by CurlGlobal before libcurl is cleaned up; a program that ends with quick_exit
// leaves the thread to the end of the process instead.
void StopCurlLoop();

// Bounds the connections to any one host (1 … 8); takes effect for transfers started afterwards.
// SetMaxHostConnections(1) makes every request to a host wait for the one before it.
void SetMaxHostConnections(long connections);
[[nodiscard]] long MaxHostConnections();

// Transfers started on this thread while a scope lives end early, as failed, once *flag is true
// (and WakeTransfers has run, or the next stall check comes). Scopes nest; the innermost wins.
// TransferCancelScope scope(&job.cancelled); WinInetFetch(url); // ends early when cancelled
class TransferCancelScope {
 public:
  explicit TransferCancelScope(const std::atomic<bool>* flag);
  ~TransferCancelScope();
  TransferCancelScope(const TransferCancelScope&) = delete;
  TransferCancelScope& operator=(const TransferCancelScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// The cancel flag of the calling thread's innermost scope, or null.
[[nodiscard]] const std::atomic<bool>* CurrentCancelFlag();

// Makes the loop look at cancel flags now rather than at its next check.
void WakeTransfers();

namespace internal {
// For CurlTransfer: hand a configured transfer to the loop (false when the loop is stopped), and
// take it back; Remove returns once the loop no longer touches the transfer.
bool AddToLoop(CurlTransfer* transfer);
void RemoveFromLoop(CurlTransfer* transfer);
}  // namespace internal

}  // namespace gallery
