#pragma once

// One fetch of the engine through the disk cache (web/disk_cache.h), as a browser makes it: a
// fresh stored copy is used without asking the site; a stale one is asked about (If-None-Match,
// If-Modified-Since) and a 304 brings it back with its fields updated; a new answer is kept when
// HTTP's rules allow. When the site cannot be reached, a stored copy is the answer, marked as one
// (TryOutcome::storedCopy), after a single try: offline, no request is tried again.
//
// The cache's file work runs where CacheUse::offLoop puts it (a decoding thread), never on the
// window thread or the transfer loop; the transfers are RetryingFetch's (app/engine/
// retrying_fetch.h). Its end arrives once, on a decoding thread or on the loop's thread.
//
// auto fetch = CachedFetch::Start(request, policy, use, [](TransferResult r, TryOutcome o) {});
// fetch->Cancel();

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/engine/fetch_outcome.h"
#include "app/engine/retrying_fetch.h"
#include "web/disk_cache.h"
#include "web/transfer.h"

namespace gallery {

struct CacheUse {
  std::shared_ptr<DiskCache> cache;  // null: no disk cache, the fetch is a RetryingFetch
  // Runs a job on a thread that may touch files (a decoding thread). Required with a cache.
  std::function<void(std::function<void()>)> offLoop;
  // F5: a stored copy is asked about even while it is fresh.
  bool revalidate = false;
};

// The stored copy as the answer a transfer would have brought (status, fields, a header block
// made from them, the body).
[[nodiscard]] TransferResult StoredAnswer(const std::string& url, const CachedResponse& stored);

class CachedFetch : public std::enable_shared_from_this<CachedFetch> {
 public:
  using Done = RetryingFetch::Done;

  [[nodiscard]] static std::shared_ptr<CachedFetch> Start(TransferRequest request,
                                                          RetryPolicy policy, CacheUse use,
                                                          Done done);
  // Ends the fetch now, as RetryingFetch::Cancel does; done runs with "已取消" unless it ran.
  void Cancel();

  CachedFetch(TransferRequest request, RetryPolicy policy, CacheUse use, Done done);

 private:
  void Look();
  void Ask(std::optional<CacheHit> stored);
  void Settle(TransferResult answer, TryOutcome outcome);
  void Finish(TransferResult result, TryOutcome outcome);

  const TransferRequest request_;
  const RetryPolicy policy_;
  const CacheUse use_;
  std::mutex mutex_;
  Done done_;  // empty once it ran
  bool cancelled_ = false;
  std::shared_ptr<RetryingFetch> fetch_;
  std::optional<CacheHit> stored_;
  std::int64_t requestTime_ = 0;
};

}  // namespace gallery
