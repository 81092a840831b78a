#include "app/engine/album_jobs.h"

#include <algorithm>
#include <charconv>
#include <semaphore>
#include <thread>

#include "app/pictures/picture_fit.h"
#include "app/engine/site.h"
#include "platform/ascii_case.h"
#include "text/gbk_literal.h"
#include "text/text_ops.h"
#include "web/curl_loop.h"
#include "web/url_helpers.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

constexpr std::chrono::milliseconds kSleepSlice{50};

// Decoding a large photo takes a core and much memory for a moment; more decodes at once than
// there are cores only add memory.
std::counting_semaphore<64>& DecodeSlots() {
  static std::counting_semaphore<64> slots(
      static_cast<std::ptrdiff_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
  return slots;
}

bool Cancelled() {
  const std::atomic<bool>* flag = CurrentCancelFlag();
  return flag && flag->load();
}

// Sleeps for delay unless the fetch is cancelled meanwhile; false when it was.
bool PauseUnlessCancelled(std::chrono::milliseconds delay) {
  const auto until = std::chrono::steady_clock::now() + delay;
  while (std::chrono::steady_clock::now() < until) {
    if (Cancelled()) return false;
    std::this_thread::sleep_for(std::min(kSleepSlice, delay));
  }
  return !Cancelled();
}

int ParseInt(std::string_view digits) {
  int value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() ? value : -1;
}

// The status code of the final response's block ("HTTP/1.1 503 …", "HTTP/2 200"), or -1.
int StatusCode(std::string_view headers) {
  const std::size_t space = headers.find(' ');
  if (headers.substr(0, 5) != "HTTP/" || space == std::string_view::npos) return -1;
  return ParseInt(headers.substr(space + 1, 3));
}

// The Retry-After header's value in seconds, or -1 (a date, or none).
int RetryAfterSeconds(std::string_view headers) {
  constexpr std::string_view kName = "retry-after:";
  for (std::size_t at = 0; at < headers.size();) {
    std::size_t end = headers.find("\r\n", at);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view line = headers.substr(at, end - at);
    if (line.size() > kName.size() && platform::AsciiStartsWithIgnoringCase(line, kName)) {
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      return ParseInt(value);
    }
    at = end + 2;
  }
  return -1;
}

TryOutcome FromHttpStatus(int code, std::string_view headers) {
  TryOutcome outcome;
  outcome.ok = code >= 200 && code < 300;
  outcome.transient = code >= 500 || code == 429;
  if (outcome.transient) outcome.retryAfterMs = RetryAfterSeconds(headers) * 1000;
  if (outcome.retryAfterMs < 0) outcome.retryAfterMs = -1;
  if (!outcome.ok) {
    outcome.why = GbkLiteral(code >= 500 ? "服务器错误 " : "服务器拒绝 ") + ToText(code);
  }
  return outcome;
}

TryOutcome NoAnswer(bool cut) {
  return {.ok = false,
          .transient = true,
          .why = GbkLiteral(cut ? "连接中断, 数据不全" : "服务器未响应")};
}

// Runs attempt() until it succeeds, fails for good, or the tries are used up.
template <typename Attempt>
auto WithRetries(const RetryPolicy& policy, Attempt attempt) {
  auto result = attempt();
  for (int retry = 0; !result.outcome.ok && !Cancelled(); ++retry) {
    const std::optional<std::chrono::milliseconds> delay =
        RetryDelay(policy, result.outcome, retry);
    if (!delay || !PauseUnlessCancelled(*delay)) break;
    result = attempt();
  }
  return result;
}

}  // namespace

TryOutcome JudgePageFetch(const Text& page, const Text& status, const Text& headers) {
  const std::string_view s = status.view();
  const int code = ParseInt(s.substr(0, 3));
  if (code >= 700 && code <= 799) {
    // 711 nothing sent, 712 nothing answered, 713 the body was cut: the link's fault, not the
    // page's. Anything else (a bad address) will not mend itself.
    if (code >= 711) return NoAnswer(code == 713);
    return {.ok = false, .transient = false, .why = status};
  }
  TryOutcome outcome = FromHttpStatus(code, headers.view());
  if (outcome.ok && page.empty()) {
    outcome.ok = false;
    outcome.why = GbkLiteral("空白页");
  }
  return outcome;
}

TryOutcome JudgePictureFetch(const Bytes& body, const Text& headers, bool whole) {
  if (headers.empty()) return NoAnswer(false);
  if (!whole) return NoAnswer(true);
  TryOutcome outcome = FromHttpStatus(StatusCode(headers.view()), headers.view());
  if (outcome.ok && body.empty()) {
    outcome.ok = false;
    outcome.why = GbkLiteral("空白图片");
  }
  return outcome;
}

std::optional<std::chrono::milliseconds> RetryDelay(const RetryPolicy& policy,
                                                    const TryOutcome& outcome, int retry) {
  if (outcome.ok || !outcome.transient || retry >= static_cast<int>(policy.delays.size())) {
    return std::nullopt;
  }
  const std::chrono::milliseconds asked(outcome.retryAfterMs);
  if (outcome.retryAfterMs >= 0 && asked <= policy.maxRetryAfter) {
    return std::max(asked, policy.delays[retry]);
  }
  return policy.delays[retry];
}

namespace {

// Fetches a page (tried again as policy says) and, once one arrived, takes it apart with
// takeApart(page, result).
template <typename Result, typename TakeApart>
Result FetchPageAs(const Text& url, const RetryPolicy& policy, TakeApart takeApart) {
  return WithRetries(policy, [&] {
    Text status, headers;
    const Text page = WinHttpFetch(url, {.responseHeaders = &headers, .status = &status});
    Result result;
    result.outcome = JudgePageFetch(page, status, headers);
    if (result.outcome.ok) takeApart(page, result);
    return result;
  });
}

}  // namespace

ListPageResult FetchListPage(const Text& url, const RetryPolicy& policy) {
  return FetchPageAs<ListPageResult>(url, policy, [](const Text& page, ListPageResult& result) {
    result.ids = AlbumIds(page);
    result.firstId = TextBetween(page, kAlbumLinkPrefix, kAlbumLinkSuffix);
  });
}

AlbumPageResult FetchAlbumPage(const Text& url, const Text& pictureRoot,
                               const RetryPolicy& policy) {
  return FetchPageAs<AlbumPageResult>(url, policy,
                                      [&pictureRoot](const Text& page, AlbumPageResult& result) {
                                        result.skipping = AlbumPictures(page, pictureRoot, false);
                                        result.stopping = AlbumPictures(page, pictureRoot, true);
                                      });
}

PictureResult FetchPicture(const Text& url, int fitWidth, int fitHeight,
                           const RetryPolicy& policy) {
  PictureResult result = WithRetries(policy, [&] {
    Text headers;
    bool whole = false;
    Bytes body = WinInetFetch(url, {.responseHeaders = &headers, .bodyWhole = &whole});
    PictureResult r;
    r.outcome = JudgePictureFetch(body, headers, whole);
    if (r.outcome.ok) r.bytes = std::make_shared<const Bytes>(std::move(body));
    return r;
  });
  if (!result.outcome.ok || Cancelled()) return result;
  result.picture = DecodeToFit(result.bytes->view(), fitWidth, fitHeight);
  return result;
}

std::shared_ptr<const DecodedPicture> DecodeToFit(std::string_view bytes, int fitWidth,
                                                  int fitHeight) {
  DecodeSlots().acquire();
  // The slot goes back however the decode ends, an allocation failure included.
  struct Release {
    ~Release() { DecodeSlots().release(); }
  } release;
  return std::make_shared<const DecodedPicture>(
      FitPicture(DecodePicture(bytes, fitWidth, fitHeight), fitWidth, fitHeight));
}

}  // namespace gallery
