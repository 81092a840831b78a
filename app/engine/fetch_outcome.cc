/*
 * Turns one transfer's result into a TryOutcome. Transport faults map to fixed GBK reasons, each
 * with its own transient flag; when there is no fault, the HTTP status and the body decide.
 * RetryDelay then combines that outcome with a RetryPolicy to choose the wait before the next try,
 * or to end the retries.
 */
#include "app/engine/fetch_outcome.h"

#include <algorithm>

#include "text/gbk_literal.h"
#include "text/number_text.h"

namespace gallery {
namespace {

// A failure made here has status 0, no retryAfter and no storedCopy.
TryOutcome Failed(const char* why, bool transient) {
  return {.ok = false, .transient = transient, .retryAfter = std::nullopt, .why = GbkLiteral(why)};
}

TryOutcome FromStatus(const TransferResult& r) {
  TryOutcome outcome;
  outcome.status = r.status;
  outcome.ok = r.status >= 200 && r.status < 300;
  if (outcome.ok) return outcome;
  // 429 is transient but stays below 500, so its reason reads "服务器拒绝 429"; 404 gives "服务器拒绝 404"
  // and is not transient.
  outcome.transient = r.status >= 500 || r.status == 429;
  // A Retry-After is kept only on transient answers, so a 404 carrying one is never delayed by it.
  if (outcome.transient && r.retryAfter) outcome.retryAfter = *r.retryAfter;
  outcome.why = GbkLiteral(r.status >= 500 ? "服务器错误 " : "服务器拒绝 ") +
                ToText(static_cast<int>(r.status));
  return outcome;
}

}  // namespace

TryOutcome JudgeTransfer(const TransferResult& r) {
  switch (r.Fault()) {
    case TransferFault::kNone:
      break;
    case TransferFault::kBadAddress:
      return Failed("地址无效", false);
    case TransferFault::kRefused:
      return Failed("无法连接服务器", true);
    case TransferFault::kNoAnswer:
      return Failed("服务器未响应", true);
    case TransferFault::kCutShort:
      return Failed("连接中断, 数据不全", true);
    case TransferFault::kTooLarge:
      return Failed("内容过大", false);
    case TransferFault::kInsecure:
      return Failed("安全连接失败", false);
    case TransferFault::kTooManyHops:
      return Failed("重定向过多", false);
    case TransferFault::kForeignRedirect:
      return Failed("重定向到图片服务器以外", false);
    case TransferFault::kUndecodable:
      return Failed("服务器发来无法解开的压缩内容", false);
    case TransferFault::kCancelled:
      return Failed("已取消", false);
  }
  TryOutcome outcome = FromStatus(r);
  // A 2xx answer with an empty body counts as a failure that is not worth retrying.
  if (outcome.ok && r.Body().empty()) return Failed("空白内容", false);
  return outcome;
}

std::optional<std::chrono::milliseconds> RetryDelay(const RetryPolicy& policy,
                                                    const TryOutcome& outcome, int retry) {
  // With the default two delays, retries 0 and 1 get a delay and retry 2 gets nullopt.
  if (outcome.ok || !outcome.transient || retry < 0 ||
      retry >= static_cast<int>(policy.delays.size())) {
    return std::nullopt;
  }
  if (outcome.retryAfter && *outcome.retryAfter <= policy.maxRetryAfter) {
    // For example, a Retry-After of 3000 ms at retry 0 waits max(3000, 500) = 3000 ms; a
    // Retry-After of 20000 ms is over the 10000 ms limit, so the wait falls back to 500 ms.
    return std::max(*outcome.retryAfter, policy.delays[retry]);
  }
  return policy.delays[retry];
}

}  // namespace gallery
