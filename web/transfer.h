#pragma once

// Asynchronous HTTP exchanges on the process's one transfer loop (web/curl_loop.h). A caller
// starts a request and gets on with its work; the exchange's end arrives once, as a
// TransferResult value, in a completion that runs on the loop's thread. No thread waits for a
// transfer unless it asks to (RunTransfer). Timers on the same loop serve retries.
//
// StartTransfer(std::move(request), [](TransferResult r) { Post(r.status); });

#include <chrono>
#include <cstdint>
#include <functional>

#include "web/transfer_request.h"
#include "web/transfer_result.h"

namespace gallery {

// Runs on the loop's thread, once per transfer: keep it short (hand the result on).
using TransferDone = std::function<void(TransferResult)>;

// Names a transfer that was started, so that its owner can cancel it. Copyable; a default one
// names nothing.
class TransferHandle {
 public:
  TransferHandle() = default;
  explicit TransferHandle(std::uint64_t id) : id_(id) {}
  // Takes the transfer off the loop at once, wherever it is (queued, connecting, moving bytes);
  // its completion then runs with `cancelled` set, unless it had run already. Safe from any
  // thread, and after the transfer ended (then it does nothing).
  void Cancel() const;
  [[nodiscard]] bool valid() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

// Starts request on the loop and calls done once when it ends. A request libcurl refuses to set
// up, or one started after the loop stopped, ends at once: done then runs on the calling thread,
// before StartTransfer returns.
TransferHandle StartTransfer(TransferRequest request, TransferDone done);

// Starts request and waits for its end. For callers that are themselves blocking (the design's
// fetchers); never call it on the loop's thread.
[[nodiscard]] TransferResult RunTransfer(TransferRequest request);

// Runs fn on the loop's thread after delay; a timer that may fire after its owner is gone must
// hold what it needs. Returns an id for FireTimerNow. Timers still pending when the loop stops
// run then, so that whatever they would start ends as stopped instead of never; timers asked for
// after it stopped are dropped (the id is then 0).
std::uint64_t RunOnLoopAfter(std::chrono::milliseconds delay, std::function<void()> fn);
// Runs fn on the loop's thread soon (a timer of no delay).
void RunOnLoop(std::function<void()> fn);
// Makes a pending timer fire now instead of at its time; nothing when it has fired already.
void FireTimerNow(std::uint64_t timer);

}  // namespace gallery
