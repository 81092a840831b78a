#pragma once

// How the engine judges one try of a fetch, from the exchange's values (web/transfer_result.h):
// whether it brought what was asked for, why not in words for the window, and whether trying
// again may help. Only faults that may pass are tried again: no connection, no answer, a body cut
// short, a 5xx or 429 answer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/text.h"
#include "web/transfer_result.h"

namespace gallery {

// When a failed fetch is tried again: after each delay in turn (so 1 + delays.size() tries in
// all), or after the server's Retry-After when it asks for at most maxRetryAfter.
struct RetryPolicy {
  std::vector<std::chrono::milliseconds> delays{std::chrono::milliseconds(500),
                                                std::chrono::milliseconds(2000)};
  std::chrono::milliseconds maxRetryAfter{10000};
};

// How one try ended. `why` is GBK Text for the window ("服务器未响应", "服务器错误 503", ...).
struct TryOutcome {
  bool ok = false;
  bool transient = false;                               // worth trying again
  std::optional<std::chrono::milliseconds> retryAfter;  // the server's Retry-After, if it asked
  Text why;
  long status = 0;  // the answer's HTTP status, when one came
  // The site could not be reached and the answer is the copy the disk cache kept, as it came
  // at this time (seconds since 1970); `why` says what went wrong.
  std::optional<std::int64_t> storedCopy = std::nullopt;
};

// Judges an exchange: ok for a whole 2xx answer with a body; otherwise why not. A page is also
// refused when it is longer than the page limit (it arrives marked too large).
// JudgeTransfer(result with status 503) is {ok false, transient true, "服务器错误 503"}.
[[nodiscard]] TryOutcome JudgeTransfer(const TransferResult& result);

// The delay before try number `retry` (0 for the first retry), or nullopt when no try is left
// or the outcome is not worth another. A Retry-After beyond maxRetryAfter falls back to the
// policy's own delay.
[[nodiscard]] std::optional<std::chrono::milliseconds> RetryDelay(const RetryPolicy& policy,
                                                                  const TryOutcome& outcome,
                                                                  int retry);

}  // namespace gallery
