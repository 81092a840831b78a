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
#include "web/curl_transfer.h"
#include "web/request_parts.h"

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

// The most one read of the body takes.
constexpr std::size_t kReadChunkMax = 1u << 20;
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

// One page request: set up and sent (701, 710, 711), answered (712), read (713), then the
// response handed to the caller's out-parameters.
class PageFetch {
 public:
  PageFetch(const Text& url, const WinHttpFetchOptions& options) : url_(url), o_(options) {}

  Text Run();

 private:
  bool Send();
  void ReadBody();
  void ProcessResponse();
  void TakeResponseLines(const Text& headers);
  // Fails with code: the message goes into status and the fetch goes on at the exit.
  bool Fail(int code) {
    if (o_.status) *o_.status = StatusMessage(code);
    return false;
  }

  const Text& url_;
  const WinHttpFetchOptions& o_;
  std::unique_ptr<CurlTransfer> transfer_;
  bool readFailed_ = false;
  bool tooLong_ = false;    // the body went beyond kMaxPageBytes
  bool largeBody_ = false;  // the body reached kLargeBodyBytes
  Bytes body_;
  Text page_;
};

Text PageFetch::Run() {
  if (Send()) {
    if (transfer_->WaitForResponse()) {
      ReadBody();
      ProcessResponse();
    } else {
      Fail(712);
    }
  }
  transfer_.reset();
  // The page-sized buffers (the transfer's, the body read) are freed by now, but the allocator
  // would keep that much memory for the rest of the run.
  body_ = Bytes();
  if (largeBody_) platform::ReturnFreeMemory();
  return page_;
}

bool PageFetch::Send() {
  UrlPieces parts;
  if (url_.empty() || !SplitUrl(platform::GbkToUtf8(AsGbk(url_)), &parts) ||
      !IsValidHostName(parts.host)) {
    return Fail(701);
  }
  const std::string objectName = parts.path.empty() ? "/" : parts.path + parts.extra;
  TransferRequest t;
  if (!AddHeaderLines(HeaderBlock(o_), o_.cookies != nullptr, &t)) return Fail(710);
  if (!ComposeUrl(parts.secure, parts.host, parts.port, objectName, &t.url)) return Fail(711);
  static const char* const kVerbs[] = {"GET", "POST", "HEAD", "PUT"};
  const int method = o_.method.value_or(0);
  t.verb = kVerbs[method >= 0 && method <= 3 ? method : 0];
  t.body = o_.postData.value_or(Text()).str();
  t.hasBody = !t.body.empty();
  t.requestCookies = o_.cookies != nullptr;
  // One byte beyond a page's limit, so that the read sees the page went over it.
  t.maxBodyBytes = kMaxPageBytes + 1;
  t.followRedirects = !o_.disableRedirects.value_or(false);
  t.proxy = FetcherProxy(platform::GbkToUtf8(o_.proxy.value_or(Text()).view()), parts.secure);
  const auto given = [](const std::optional<Text>& text) { return text && !text->empty(); };
  if (given(o_.userName) && given(o_.password)) {
    t.user = platform::GbkToUtf8(o_.userName->view());
    t.password = platform::GbkToUtf8(o_.password->view());
  }
  if (given(o_.proxyUser) && given(o_.proxyPassword)) {
    t.proxyUser = platform::GbkToUtf8(o_.proxyUser->view());
    t.proxyPassword = platform::GbkToUtf8(o_.proxyPassword->view());
  }
  const int seconds = o_.timeoutSeconds.value_or(0);
  t.connectTimeout = std::chrono::seconds(seconds > 0 ? std::min(seconds, 2'000'000) : 30);
  t.stallTimeout = t.connectTimeout;
  transfer_ = std::make_unique<CurlTransfer>(std::move(t));
  if (!transfer_->Start() || !transfer_->WaitUntilSent()) return Fail(711);
  return true;
}

void PageFetch::ReadBody() {
  std::string body;
  for (;;) {
    const std::size_t available = transfer_->WaitForBody();
    if (available == 0) {
      readFailed_ = transfer_->failed();  // cut short: what arrived is kept
      break;
    }
    // Each chunk is read straight onto the end of the body, at most kReadChunkMax at a time.
    const std::size_t chunk = std::min(available, kReadChunkMax);
    const std::size_t before = body.size();
    body.resize(before + chunk);
    body.resize(before + transfer_->TakeBody(body.data() + before, chunk));
    largeBody_ = largeBody_ || body.size() >= kLargeBodyBytes;
    if (body.size() > kMaxPageBytes) {
      // No page is that long: nothing of it is kept, and its memory goes back at once.
      tooLong_ = readFailed_ = true;
      std::string().swap(body);
      break;
    }
  }
  if (readFailed_) Fail(713);
  body_ = Bytes(std::move(body));
}

void PageFetch::ProcessResponse() {
  std::u16string wide = platform::DecodeGbk(transfer_->headerBlock());
  wide.resize(std::min(wide.find(u'\0'), wide.size()));
  Text headers(platform::Utf16ToGbk(wide));
  const int lineEnd = FindText(headers, "\r\n", 10);
  // A cut body keeps its 713: reporting the status line instead would pass a truncated page off
  // as a whole one, and a caller that stores the page could not tell.
  if (o_.status && !readFailed_) {
    *o_.status = lineEnd == -1 ? Text() : TextMid(headers, 10, lineEnd - 10);
  }
  headers = NormaliseSetCookieNames(headers);
  if (o_.responseHeaders) *o_.responseHeaders = headers;
  TakeResponseLines(headers);

  if (o_.responseBody) *o_.responseBody = body_;
  if (tooLong_) return;
  const std::optional<Bytes> withoutZeros = ZeroBytesAsQuestionMarks(body_);
  const Bytes& readable = withoutZeros ? *withoutZeros : body_;
  page_ = DecodePageText(readable, ToText(readable));
}

void PageFetch::TakeResponseLines(const Text& headers) {
  if (o_.location) {
    for (const Text& line : SplitText(headers, Text("\r\n"))) {
      if (CompareText(TextLeft(line, 10), "Location: ", false) == 0) {
        *o_.location = TextRight(line, TextLength(line) - 10);
      }
    }
  }
  Text responseCookies = CookiesSetBy(headers);
  if (o_.cookies) {
    // Cookies set on the way to the final response reach the caller too.
    MergeRedirectCookies(*o_.cookies, Text(transfer_->redirectBlocks()));
    MergeCookies(*o_.cookies, responseCookies);
  }
  if (o_.responseCookies) *o_.responseCookies = responseCookies;
}

}  // namespace

Text WinHttpFetch(const Text& url, const WinHttpFetchOptions& options) {
  return PageFetch(url, options).Run();
}

}  // namespace gallery
