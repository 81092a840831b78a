#include "web/winhttp_fetch.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/free_memory.h"
#include "platform/gbk_codec.h"
#include "text/gbk_literal.h"
#include "text/text_ops.h"
#include "web/charset.h"
#include "web/cookies.h"
#include "web/request_parts.h"
#include "web/transfer.h"

namespace gallery {

Text StatusMessage(int code) {
  switch (code) {
    case 700:
      return GbkLiteral("700 当前系统不支持WinHttp服务!");
    case 701:
      return GbkLiteral("701 解析URL地址失败!");
    case 702:
      return GbkLiteral("702 创建WinHttp会话失败!");
    case 703:
      return GbkLiteral("703 创建WinHttp连接失败!");
    case 704:
      return GbkLiteral("704 创建WinHttp请求失败!");
    case 705:
      return GbkLiteral("705 设置超时时间失败!");
    case 706:
      return GbkLiteral("706 设置服务器凭证失败!");
    case 707:
      return GbkLiteral("707 设置代理凭证失败!");
    case 708:
      return GbkLiteral("708 禁止自动设置Cookies失败!");
    case 709:
      return GbkLiteral("709 重定向设置失败!");
    case 710:
      return GbkLiteral("710 设置协议头失败!");
    case 711:
      return GbkLiteral("711 发送请求失败!");
    case 712:
      return GbkLiteral("712 服务器未响应!");
    case 713:
      return GbkLiteral("713 读取数据失败!");
    default:
      return Text();
  }
}

namespace {

// Real pages stay below this; after a body this long the fetch hands the memory it took back.
constexpr std::size_t kLargeBodyBytes = 2u << 20;

// text as it goes out: a byte sequence that is no GBK character becomes "?".
std::string AsGbk(const Text& text) {
  return platform::Utf16ToGbk(platform::GbkToUtf16(text.view()));
}

// The request header block: the caller's lines, then each default line whose name is missing.
Text HeaderBlock(const WinHttpFetchOptions& o) {
  const Text extra = o.extraHeaders.value_or(Text());
  Text block = extra.empty() ? Text() : extra + "\r\n";
  const auto addUnless = [&block](const char* marker, bool ignoreCase, const char* line) {
    if (FindText(block, marker, {}, ignoreCase) == -1) block += line;
  };
  addUnless(
      "User-Agent: ", true,
      "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n");
  addUnless("Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n");
  addUnless("Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n");
  addUnless("Accept-Language: ", true, "Accept-Language: zh-cn\r\n");
  addUnless("Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n");
  addUnless("Cache-Control: ", true, "Cache-Control: no-cache\r\n");
  const Text cookies = o.cookies ? *o.cookies : Text();
  if (FindText(block, "Cookie: ", {}, true) == -1 && !cookies.empty()) {
    block += Text("Cookie: ") + cookies + "\r\n";
  }
  return block;
}

// Puts the header block on the request: a later line of a name replaces an earlier one in place,
// and with cookies on, Cookie lines join the request's own cookie store as cookies of the
// address's host (so cookie rules, not the first hop's address, decide where they go). False
// when a line is no header: then nothing is added.
bool AddHeaderLines(const Text& block, bool cookiesOn, TransferRequest* t) {
  std::vector<std::string> lines = SplitHeaderBlock(AsGbk(block));
  if (!std::all_of(lines.begin(), lines.end(),
                   [](const std::string& l) { return IsHeaderLine(l); }))
    return false;
  std::vector<std::pair<std::string, std::string>> named;  // lower-case name, whole line
  for (std::string& line : lines) {
    std::string name = platform::AsciiLowerCase(line.substr(0, line.find(':')));
    const auto same =
        std::find_if(named.begin(), named.end(), [&](const auto& h) { return h.first == name; });
    if (same != named.end()) {
      same->second = std::move(line);
    } else {
      named.emplace_back(std::move(name), std::move(line));
    }
  }
  for (auto& [name, line] : named) {
    if (cookiesOn && name == "cookie") {
      t->hostCookies += (t->hostCookies.empty() ? "" : "; ") + line.substr(7);
    } else {
      t->headerLines.push_back(std::move(line));
    }
  }
  return true;
}

// The body with each zero byte read as "?", the way the charset conversion reads a byte it
// cannot decode; nullopt when it has none. Text ends at a zero byte, so one zero early in a page
// would hide all of it.
std::optional<Bytes> ZeroBytesAsQuestionMarks(const Bytes& body) {
  if (body.view().find('\0') == std::string_view::npos) return std::nullopt;
  std::string bytes = body.str();
  std::replace(bytes.begin(), bytes.end(), '\0', '?');
  return Bytes(std::move(bytes));
}

// Merges into cookies what each response followed as a redirect set, one response after the
// other, so that a later hop's value of a name wins over an earlier one's.
void MergeRedirectCookies(Text& cookies, const Text& blocks) {
  for (const Text& block : SplitText(NormaliseSetCookieNames(blocks), Text("\r\n\r\n"))) {
    Text set = CookiesSetBy(block);
    if (!set.empty()) MergeCookies(cookies, set);
  }
}

// The request of WinHttpFetch(url, o), or the failure code that keeps it from being sent.
int SetUpRequest(const Text& url, const WinHttpFetchOptions& o, TransferRequest& t) {
  UrlPieces parts;
  if (url.empty() || !SplitUrl(platform::GbkToUtf8(AsGbk(url)), &parts) ||
      !IsValidHostName(parts.host)) {
    return 701;
  }
  const std::string objectName = parts.path.empty() ? "/" : parts.path + parts.extra;
  if (!AddHeaderLines(HeaderBlock(o), o.cookies != nullptr, &t)) return 710;
  if (!ComposeUrl(parts.secure, parts.host, parts.port, objectName, &t.url)) return 711;
  static const char* const kVerbs[] = {"GET", "POST", "HEAD", "PUT"};
  const int method = o.method.value_or(0);
  t.verb = kVerbs[method >= 0 && method <= 3 ? method : 0];
  t.body = o.postData.value_or(Text()).str();
  t.hasBody = !t.body.empty();
  t.requestCookies = o.cookies != nullptr;
  // One byte beyond a page's limit, so that the read sees the page went over it.
  t.maxBodyBytes = kMaxPageBytes + 1;
  // Some servers compress a page nobody asked them to; it is read as the text it stands for.
  t.decodeBody = true;
  t.followRedirects = !o.disableRedirects.value_or(false);
  t.proxy = FetcherProxy(platform::GbkToUtf8(o.proxy.value_or(Text()).view()), parts.secure);
  const auto given = [](const std::optional<Text>& text) { return text && !text->empty(); };
  if (given(o.userName) && given(o.password)) {
    t.user = platform::GbkToUtf8(o.userName->view());
    t.password = platform::GbkToUtf8(o.password->view());
  }
  if (given(o.proxyUser) && given(o.proxyPassword)) {
    t.proxyUser = platform::GbkToUtf8(o.proxyUser->view());
    t.proxyPassword = platform::GbkToUtf8(o.proxyPassword->view());
  }
  const int seconds = o.timeoutSeconds.value_or(0);
  t.connectTimeout = std::chrono::seconds(seconds > 0 ? std::min(seconds, 2'000'000) : 30);
  t.stallTimeout = t.connectTimeout;
  t.caFile = o.caFile.value_or(std::string());
  return 0;
}

// The failure code of an exchange that ran: nothing sent (711), no response (712), the body cut
// short or beyond kMaxPageBytes (713); 0 when the page arrived whole.
int FailureOf(const TransferResult& r) {
  if (r.whole() && r.body.size() <= kMaxPageBytes) return 0;
  if (r.headerBlock.empty()) return r.sent ? 712 : 711;
  return 713;
}

// The status text of the final response: "200 OK", or "200" over HTTP/2, which has no reason.
Text StatusText(const TransferResult& r) {
  std::string text = std::to_string(r.status);
  if (!r.reason.empty()) text += " " + r.reason;
  return Text(AsGbk(Text(std::string_view(text))));
}

void TakeResponseLines(const TransferResult& r, const Text& headers, const WinHttpFetchOptions& o) {
  if (o.location) {
    for (const Text& line : SplitText(headers, Text("\r\n"))) {
      if (CompareText(TextLeft(line, 10), "Location: ", false) == 0) {
        *o.location = TextRight(line, TextLength(line) - 10);
      }
    }
  }
  Text responseCookies = CookiesSetBy(headers);
  if (o.cookies) {
    // Cookies set on the way to the final response reach the caller too.
    MergeRedirectCookies(*o.cookies, Text(r.redirectBlocks));
    MergeCookies(*o.cookies, responseCookies);
  }
  if (o.responseCookies) *o.responseCookies = responseCookies;
}

}  // namespace

int WinHttpRequest(const Text& url, const WinHttpFetchOptions& options, TransferRequest* request) {
  TransferRequest t;
  const int failure = SetUpRequest(url, options, t);
  if (failure != 0) {
    if (options.status) *options.status = StatusMessage(failure);
    return failure;
  }
  *request = std::move(t);
  return 0;
}

namespace {

// WinHttpPage but for handing memory back: the body is gone when this returns.
Text ReadPage(TransferResult& result, const WinHttpFetchOptions& o) {
  const int failure = FailureOf(result);
  if (o.status) *o.status = failure != 0 ? StatusMessage(failure) : StatusText(result);
  if (result.headerBlock.empty()) return Text();
  std::u16string wide = platform::DecodeGbk(result.headerBlock);
  wide.resize(std::min(wide.find(u'\0'), wide.size()));
  const Text headers = NormaliseSetCookieNames(Text(platform::Utf16ToGbk(wide)));
  if (o.responseHeaders) *o.responseHeaders = headers;
  TakeResponseLines(result, headers, o);
  const bool tooLong = result.body.size() > kMaxPageBytes;
  // No page is that long: nothing of it is kept, and its memory goes back at once.
  if (tooLong) std::string().swap(result.body);
  const Bytes body(std::move(result.body));
  if (o.responseBody) *o.responseBody = body;
  if (tooLong) return Text();
  const std::optional<Bytes> withoutZeros = ZeroBytesAsQuestionMarks(body);
  const Bytes& readable = withoutZeros ? *withoutZeros : body;
  return DecodePageText(readable, ToText(readable));
}

}  // namespace

Text WinHttpPage(TransferResult& result, const WinHttpFetchOptions& options) {
  const bool large = result.body.size() >= kLargeBodyBytes;
  Text page = ReadPage(result, options);
  // The page-sized buffers are freed by now, but the allocator would keep that much memory for
  // the rest of the run.
  if (large) platform::ReturnFreeMemory();
  return page;
}

Text WinHttpFetch(const Text& url, const WinHttpFetchOptions& options) {
  TransferRequest request;
  if (WinHttpRequest(url, options, &request) != 0) return Text();
  TransferResult result = RunTransfer(std::move(request));
  return WinHttpPage(result, options);
}

}  // namespace gallery
