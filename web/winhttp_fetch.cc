#include "web/winhttp_fetch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/free_memory.h"
#include "text/gbk_literal.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"
#include "web/charset.h"
#include "web/cookies.h"
#include "web/curl_transfer.h"
#include "web/curl_winhttp_service.h"
#include "web/url_helpers.h"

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

// The most one read of the body asks for.
constexpr std::size_t kReadChunkMax = 1u << 20;
// Real pages stay below this; after a body this long the fetch hands the memory it took back.
constexpr std::size_t kLargeBodyBytes = 2u << 20;

std::u16string Wide(const Text& text) { return platform::GbkToUtf16(text.view()); }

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

// The body with each zero byte read as "?", the way the charset conversion reads a byte it
// cannot decode; nullopt when it has none. Text ends at a zero byte, so one zero early in a page
// would hide all of it.
std::optional<Bytes> ZeroBytesAsQuestionMarks(const Bytes& body) {
  if (body.view().find('\0') == std::string_view::npos) return std::nullopt;
  std::string bytes = body.str();
  std::replace(bytes.begin(), bytes.end(), '\0', '?');
  return Bytes(std::move(bytes));
}

class PageFetch {
 public:
  PageFetch(WinHttpService& service, const Text& url, const WinHttpFetchOptions& options)
      : s_(service), url_(url), o_(options) {}

  Text Run();

 private:
  bool SetUp();
  bool Request();
  void ReadBody();
  void ProcessResponse();
  void TakeResponseLines(const Text& headers);
  void SetStatus(int code) {
    if (o_.status) *o_.status = StatusMessage(code);
  }
  // Fails with code: the message goes into status and the fetch goes on at the exit.
  bool Fail(int code) {
    SetStatus(code);
    return false;
  }
  void CloseAll() {
    s_.CloseHandle(request_);
    s_.CloseHandle(connection_);
    s_.CloseHandle(session_);
  }

  WinHttpService& s_;
  const Text& url_;
  const WinHttpFetchOptions& o_;
  HttpHandle session_ = 0;
  HttpHandle connection_ = 0;
  HttpHandle request_ = 0;
  bool stopped_ = false;
  bool readFailed_ = false;
  bool tooLong_ = false;    // the body went beyond kMaxPageBytes
  bool largeBody_ = false;  // the body reached kLargeBodyBytes
  Bytes body_;
  Text page_;
};

Text PageFetch::Run() {
  if (!s_.CheckPlatform()) {
    SetStatus(700);
    CloseAll();
    return Text();
  }
  if (SetUp() && Request()) {
    ReadBody();
    ProcessResponse();
  }
  CloseAll();
  // The page-sized buffers (the transfer's, the body read) are freed by now, but the allocator
  // would keep that much memory for the rest of the run.
  body_ = Bytes();
  if (largeBody_) platform::ReturnFreeMemory();
  if (stopped_) return Text();
  return page_;
}

bool PageFetch::SetUp() {
  CrackedUrl parts;
  if (url_.empty() || !s_.CrackUrl(Wide(url_), &parts)) return Fail(701);
  const bool secure = parts.scheme == kSchemeHttps;
  const std::u16string objectName = parts.path.empty() ? u"/" : parts.path + parts.extraInfo;

  const Text proxy = o_.proxy.value_or(Text());
  const Text proxyName = proxy.empty() ? Text() : secure ? proxy : Text("http=") + proxy;
  session_ = s_.Open(proxy.empty() ? kAccessTypeNoProxy : kAccessTypeNamedProxy, Wide(proxyName));
  if (!session_) return Fail(702);

  connection_ = s_.Connect(session_, parts.host, parts.port);
  if (!connection_) return Fail(703);

  static const char* const kVerbs[] = {"GET", "POST", "HEAD", "PUT"};
  const int method = o_.method.value_or(0);
  const Text verb = kVerbs[method >= 0 && method <= 3 ? method : 0];
  request_ = s_.OpenRequest(connection_, Wide(verb), objectName, secure);
  if (!request_) return Fail(704);

  const int seconds = o_.timeoutSeconds.value_or(0);
  const int t = seconds > 0 ? std::min(seconds, 2'000'000) * 1000 : 30000;
  if (!s_.SetTimeouts(request_, t, t, t, t)) return Fail(705);
  return true;
}

bool PageFetch::Request() {
  const auto given = [](const std::optional<Text>& t) { return t && !t->empty(); };
  const auto stop = [this](int code) {
    SetStatus(code);
    stopped_ = true;
    return false;
  };
  if (given(o_.userName) && given(o_.password) &&
      !s_.SetCredentials(request_, kAuthTargetServer, kAuthSchemeBasic, Wide(*o_.userName),
                         Wide(*o_.password))) {
    return stop(706);
  }
  if (given(o_.proxyUser) && given(o_.proxyPassword) &&
      !s_.SetCredentials(request_, kAuthTargetProxy, kAuthSchemeBasic, Wide(*o_.proxyUser),
                         Wide(*o_.proxyPassword))) {
    return stop(707);
  }
  const bool cookieOption = o_.cookies
                                ? s_.SetOption(request_, kOptionEnableFeature, kFeatureCookies)
                                : s_.SetOption(request_, kOptionDisableFeature, kFeatureCookies);
  if (!cookieOption) return stop(708);
  if (o_.disableRedirects.value_or(false) &&
      !s_.SetOption(request_, kOptionDisableFeature, kFeatureRedirects)) {
    return stop(709);
  }
  if (!s_.AddRequestHeaders(request_, Wide(HeaderBlock(o_)), kAddHeadersAddOrReplace)) {
    return Fail(710);
  }
  if (!s_.SendRequest(request_, ToBytes(o_.postData.value_or(Text())))) return Fail(711);
  if (!s_.ReceiveResponse(request_)) return Fail(712);
  return true;
}

void PageFetch::ReadBody() {
  std::string body;
  std::uint32_t available = 0;
  while (s_.QueryDataAvailable(request_, &available) && available >= 1) {
    // Each chunk is read straight onto the end of the body; its size is capped so a service
    // reporting a huge count cannot force a huge allocation (the rest comes next round).
    const std::size_t chunk = std::min<std::size_t>(available, kReadChunkMax);
    const std::size_t before = body.size();
    body.resize(before + chunk);
    std::uint32_t read = 0;
    const bool ok =
        s_.ReadData(request_, body.data() + before, static_cast<std::uint32_t>(chunk), &read);
    body.resize(before + std::min<std::size_t>(ok ? read : 0, chunk));
    largeBody_ = largeBody_ || body.size() >= kLargeBodyBytes;
    if (body.size() > kMaxPageBytes) {
      // No page is that long: nothing of it is kept, and its memory goes back at once.
      tooLong_ = true;
      std::string().swap(body);
    }
    if (!ok || tooLong_) {
      readFailed_ = true;
      SetStatus(713);
      break;
    }
  }
  body_ = Bytes(std::move(body));
}

void PageFetch::ProcessResponse() {
  std::uint32_t length = 0;
  s_.QueryRawHeaders(request_, nullptr, &length);
  std::u16string buffer(length / 2 + 1, u'\0');
  std::uint32_t capacity = static_cast<std::uint32_t>((buffer.size() - 1) * 2);
  if (!s_.QueryRawHeaders(request_, buffer.data(), &capacity)) return;
  buffer.resize(std::min(buffer.find(u'\0'), buffer.size()));

  Text headers(platform::Utf16ToGbk(buffer));
  const int lineEnd = FindText(headers, "\r\n", 10);
  // A cut body keeps its 713: reporting the status line instead would pass a truncated page off
  // as a whole one, and a caller that stores the page could not tell.
  if (o_.status && !readFailed_) {
    *o_.status = lineEnd == -1 ? Text() : TextMid(headers, 10, lineEnd - 10);
  }
  headers = ReplaceSubtext(headers, "Set-Cookie", "Set-Cookie", {}, {}, false);
  if (o_.responseHeaders) *o_.responseHeaders = headers;
  TakeResponseLines(headers);

  if (o_.responseBody) *o_.responseBody = body_;
  if (tooLong_) return;
  const std::optional<Bytes> withoutZeros = ZeroBytesAsQuestionMarks(body_);
  const Bytes& readable = withoutZeros ? *withoutZeros : body_;
  page_ = DecodePageText(readable, ToText(readable));
}

// The value a Set-Cookie line carries (step 19's cut).
Text SetCookieValue(const Text& line) {
  const Text value = FindText(line, ";") != -1
                         ? TextBetween(line, "Set-Cookie:", ";")
                         : ReplaceSubtext(line, "Set-Cookie:", {}, {}, {}, false);
  return TrimBothEnds(value);
}

// Merges into cookies what each response followed as a redirect set, one response after the
// other, so that a later hop's value of a name wins over an earlier one's.
void MergeRedirectCookies(Text& cookies, const Text& blocks) {
  const Text normalized = ReplaceSubtext(blocks, "Set-Cookie", "Set-Cookie", {}, {}, false);
  for (const Text& block : SplitText(normalized, Text("\r\n\r\n"))) {
    Text set;
    for (const Text& line : SplitText(block, Text("\r\n"))) {
      if (FindText(line, "Set-Cookie") != -1) set += SetCookieValue(line) + "; ";
    }
    set = TextLeft(set, TextLength(set) - 2);
    if (!set.empty()) MergeCookies(cookies, set);
  }
}

void PageFetch::TakeResponseLines(const Text& headers) {
  Text responseCookies;
  for (const Text& line : SplitText(headers, Text("\r\n"))) {
    if (FindText(line, "Set-Cookie") != -1) responseCookies += SetCookieValue(line) + "; ";
    if (CompareText(TextLeft(line, 10), "Location: ", false) == 0 && o_.location) {
      *o_.location = TextRight(line, TextLength(line) - 10);
    }
  }
  responseCookies = TextLeft(responseCookies, TextLength(responseCookies) - 2);
  if (o_.cookies) {
    // Cookies set on the way to the final response reach the caller too.
    MergeRedirectCookies(*o_.cookies, s_.RedirectHeaders(request_));
    MergeCookies(*o_.cookies, responseCookies);
  }
  if (o_.responseCookies) *o_.responseCookies = responseCookies;
}

}  // namespace

Text WinHttpFetch(WinHttpService& service, const Text& url, const WinHttpFetchOptions& options) {
  return PageFetch(service, url, options).Run();
}

Text WinHttpFetch(const Text& url, const WinHttpFetchOptions& options) {
  CurlWinHttpService service;
  return WinHttpFetch(service, url, options);
}

}  // namespace gallery
