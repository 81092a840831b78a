/*
 * Drives one fetch through tries and pauses: Try starts a transfer, OnResult judges it and either
 * finishes or sets a loop timer for AfterPause, which tries again or, if cancelled, finishes. Each
 * callback holds the fetch through shared_from_this, and mutex_ guards the state they share.
 */
#include "app/engine/retrying_fetch.h"

namespace gallery {

std::shared_ptr<RetryingFetch> RetryingFetch::Start(TransferRequest request, RetryPolicy policy,
                                                    Done done) {
  auto fetch =
      std::make_shared<RetryingFetch>(std::move(request), std::move(policy), std::move(done));
  // Try needs shared_from_this, so it cannot run in the constructor; it runs once the shared_ptr
  // owns the fetch.
  fetch->Try();
  return fetch;
}

RetryingFetch::RetryingFetch(TransferRequest request, RetryPolicy policy, Done done)
    : request_(std::move(request)), policy_(std::move(policy)), done_(std::move(done)) {}

void RetryingFetch::Try() {
  int attempt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    attempt = ++tries_;
  }
  // The fetch lives while a transfer or a timer holds it.
  const TransferHandle handle = StartTransfer(
      request_,
      [self = shared_from_this()](TransferResult result) { self->OnResult(std::move(result)); });
  std::lock_guard<std::mutex> lock(mutex_);
  if (tries_ != attempt) return;  // this try ended and the next began meanwhile
  transfer_ = handle;
  // A cancel that came while the transfer was being handed over found nothing to end yet.
  if (cancelled_) transfer_.Cancel();
}

void RetryingFetch::OnResult(TransferResult result) {
  TryOutcome outcome = JudgeTransfer(result);
  std::unique_lock<std::mutex> lock(mutex_);
  transfer_ = TransferHandle();
  const std::optional<std::chrono::milliseconds> delay =
      cancelled_ ? std::nullopt : RetryDelay(policy_, outcome, retry_);
  if (!delay) {
    lock.unlock();
    Finish(std::move(result), std::move(outcome));
    return;
  }
  // RetryDelay sees the retries made before this pause: 0 for the first, 1 for the second.
  ++retry_;
  pause_ = RunOnLoopAfter(*delay, [self = shared_from_this()] { self->AfterPause(); });
  const bool stopped = pause_ == 0;  // the loop is stopping: no more tries
  lock.unlock();
  if (stopped) Finish(std::move(result), std::move(outcome));
}

void RetryingFetch::AfterPause() {
  bool cancelled;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pause_ = 0;
    cancelled = cancelled_;
  }
  if (!cancelled) {
    Try();
    return;
  }
  // No transfer ran, so a cancelled result is made up and judged like one that did.
  TransferResult result;
  result.cancelled = true;
  Finish(result, JudgeTransfer(result));
}

void RetryingFetch::Cancel() {
  TransferHandle transfer;
  std::uint64_t pause;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty done_ means the fetch already finished, so a late cancel changes nothing.
    if (cancelled_ || !done_) return;
    cancelled_ = true;
    transfer = transfer_;
    pause = pause_;
  }
  transfer.Cancel();
  if (pause != 0) FireTimerNow(pause);
}

void RetryingFetch::Finish(TransferResult result, TryOutcome outcome) {
  Done done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping under the lock lets only one caller run done, even when a cancel and a result race.
    done.swap(done_);
  }
  if (done) done(std::move(result), std::move(outcome));
}

}  // namespace gallery
