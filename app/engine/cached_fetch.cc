#include "app/engine/cached_fetch.h"

#include <unistd.h>

#include <chrono>

#include "web/cache_rules.h"

namespace gallery {
namespace {

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whether the answer says that the site could not be reached at all, so that a stored copy
// serves better than a failure. An HTTP answer, even an error, is the site's word and stands.
bool Unreachable(const TransferResult& answer) {
  switch (answer.Fault()) {
    case TransferFault::kRefused:
    case TransferFault::kNoAnswer:
    case TransferFault::kCutShort:
      return true;
    default:
      return false;
  }
}

TransferResult Cancelled() {
  TransferResult result;
  result.cancelled = true;
  return result;
}

}  // namespace

TransferResult StoredAnswer(const std::string& url, const CachedResponse& stored) {
  TransferResult result;
  result.status = stored.status;
  result.fields = stored.fields;
  result.headerBlock = "HTTP/1.1 " + std::to_string(stored.status) + "\r\n";
  for (const HeaderField& field : stored.fields) {
    result.headerBlock += field.name + ": " + field.value + "\r\n";
  }
  result.headerBlock += "\r\n";
  result.body = stored.body;
  result.spooled = stored.held;
  result.finalUrl = url;
  return result;
}

std::shared_ptr<CachedFetch> CachedFetch::Start(TransferRequest request, RetryPolicy policy,
                                                CacheUse use, Done done) {
  auto fetch = std::make_shared<CachedFetch>(std::move(request), std::move(policy), std::move(use),
                                             std::move(done));
  if (!fetch->use_.cache || fetch->request_.verb != "GET") {
    fetch->Ask(std::nullopt);
  } else {
    fetch->use_.offLoop([self = fetch] { self->Look(); });
  }
  return fetch;
}

CachedFetch::CachedFetch(TransferRequest request, RetryPolicy policy, CacheUse use, Done done)
    : request_(std::move(request)),
      policy_(std::move(policy)),
      use_(std::move(use)),
      done_(std::move(done)) {}

// On a worker: a fresh copy is the answer; any other goes on to the site.
void CachedFetch::Look() {
  bool cancelled;
  {
    std::lock_guard lock(mutex_);
    cancelled = cancelled_;
  }
  if (cancelled) {
    Finish(Cancelled(), JudgeTransfer(Cancelled()));
    return;
  }
  std::optional<CacheHit> stored =
      use_.cache->Find(request_.url, request_.headerLines, request_.userAgent);
  const std::int64_t now = Now();
  if (stored && !use_.revalidate &&
      Fresh(ReadCacheRules(stored->response.fields), stored->response.requestTime,
            stored->response.responseTime, now)) {
    TransferResult answer = StoredAnswer(request_.url, stored->response);
    TryOutcome outcome = JudgeTransfer(answer);
    Finish(std::move(answer), std::move(outcome));
    return;
  }
  Ask(std::move(stored));
}

// Sends the request, asking about the stored copy when there is one.
void CachedFetch::Ask(std::optional<CacheHit> stored) {
  TransferRequest request = request_;
  RetryPolicy policy = policy_;
  if (stored) {
    for (std::string& line : ValidatorLines(stored->response.fields)) {
      request.headerLines.push_back(std::move(line));
    }
    // With a copy to fall back on, a site that does not answer is not asked again and again.
    policy.delays.clear();
  }
  std::unique_lock lock(mutex_);
  if (cancelled_) {
    lock.unlock();
    Finish(Cancelled(), JudgeTransfer(Cancelled()));
    return;
  }
  stored_ = std::move(stored);
  requestTime_ = Now();
  lock.unlock();
  auto self = shared_from_this();
  auto answered = [self](TransferResult answer, TryOutcome outcome) {
    if (!self->use_.cache) {
      self->Finish(std::move(answer), std::move(outcome));
      return;
    }
    self->use_.offLoop([self, answer = std::move(answer), outcome = std::move(outcome)]() mutable {
      self->Settle(std::move(answer), std::move(outcome));
    });
  };
  std::shared_ptr<RetryingFetch> fetch =
      RetryingFetch::Start(std::move(request), std::move(policy), std::move(answered));
  lock.lock();
  fetch_ = fetch;
  const bool cancelled = cancelled_;
  lock.unlock();
  // A cancel that came while the fetch was being started found nothing to end yet.
  if (cancelled) fetch->Cancel();
}

// On a worker: what the site said, with the stored copy beside it.
void CachedFetch::Settle(TransferResult answer, TryOutcome outcome) {
  const std::int64_t responseTime = Now();
  if (stored_ && answer.status == 304 && answer.whole()) {
    CachedResponse& copy = stored_->response;
    copy.fields = Freshened(copy.fields, answer.fields);
    copy.requestTime = requestTime_;
    copy.responseTime = responseTime;
    use_.cache->Refresh(*stored_, copy.fields, requestTime_, responseTime);
    TransferResult refreshed = StoredAnswer(request_.url, copy);
    refreshed.sent = true;
    TryOutcome fine = JudgeTransfer(refreshed);
    Finish(std::move(refreshed), std::move(fine));
    return;
  }
  if (outcome.ok && answer.redirectBlocks.empty()) {
    // An answer that came after a redirect is not kept under the address asked for: the redirect
    // may be temporary, and the next request must follow it again.
    // A spooled body's file becomes the entry's, or goes when it is not kept.
    const CachedResponse response{.status = answer.status,
                                  .fields = answer.fields,
                                  .requestTime = requestTime_,
                                  .responseTime = responseTime,
                                  .body = answer.body,
                                  .held = answer.spooled};
    use_.cache->Store(request_.url, request_.headerLines, request_.userAgent, response);
    Finish(std::move(answer), std::move(outcome));
    return;
  }
  // Not kept: the file of a spooled body goes, its mapping stays for whoever reads it.
  if (answer.spooled && !answer.spooled->path().empty()) unlink(answer.spooled->path().c_str());
  if (stored_ && !outcome.ok && Unreachable(answer)) {
    // Shown as a stored copy, and said to be one, as a browser's history or offline view shows a
    // page it kept (RFC 9111 6): so even a copy marked no-cache or must-revalidate serves.
    TransferResult copy = StoredAnswer(request_.url, stored_->response);
    TryOutcome fallback = JudgeTransfer(copy);
    fallback.storedCopy = stored_->response.responseTime;
    fallback.why = outcome.why;
    Finish(std::move(copy), std::move(fallback));
    return;
  }
  Finish(std::move(answer), std::move(outcome));
}

void CachedFetch::Cancel() {
  std::shared_ptr<RetryingFetch> fetch;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || !done_) return;
    cancelled_ = true;
    fetch = fetch_;
  }
  if (fetch) fetch->Cancel();
}

void CachedFetch::Finish(TransferResult result, TryOutcome outcome) {
  Done done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
    if (cancelled_ && !result.cancelled) {
      result = Cancelled();
      outcome = JudgeTransfer(result);
    }
  }
  if (done) done(std::move(result), std::move(outcome));
}

}  // namespace gallery
