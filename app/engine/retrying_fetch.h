#pragma once

// One fetch of the engine, tried again as a RetryPolicy says, all on the transfer loop: each try
// is a transfer (web/transfer.h) and each pause a loop timer, so no thread waits for it. Its end
// arrives once, as the last try's result and its judgement, on the loop's thread (or at once on
// the starting thread when the request cannot even be set up).
//
// auto fetch = RetryingFetch::Start(request, policy, [](TransferResult r, TryOutcome o) { ... });
// fetch->Cancel();  // the transfer leaves the loop at once; done runs with "已取消"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "app/engine/fetch_outcome.h"
#include "web/transfer.h"

namespace gallery {

class RetryingFetch : public std::enable_shared_from_this<RetryingFetch> {
 public:
  using Done = std::function<void(TransferResult, TryOutcome)>;

  [[nodiscard]] static std::shared_ptr<RetryingFetch> Start(TransferRequest request,
                                                            RetryPolicy policy, Done done);
  // Ends the fetch now: its running transfer leaves the loop, a pause ends, and done runs with a
  // cancelled outcome, unless it ran already. Safe from any thread, any number of times.
  void Cancel();

  RetryingFetch(TransferRequest request, RetryPolicy policy, Done done);

 private:
  void Try();
  void OnResult(TransferResult result);
  void AfterPause();
  void Finish(TransferResult result, TryOutcome outcome);

  const TransferRequest request_;
  const RetryPolicy policy_;
  std::mutex mutex_;
  Done done_;  // empty once it ran
  bool cancelled_ = false;
  int retry_ = 0;            // retries made so far
  int tries_ = 0;            // tries begun so far
  TransferHandle transfer_;  // the try under way
  std::uint64_t pause_ = 0;  // the timer of the pause under way
};

}  // namespace gallery
