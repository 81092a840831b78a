#include "web/wininet_fetch.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "text/text_ops.h"
#include "web/cookies.h"
#include "web/request_parts.h"
#include "web/transfer.h"
#include "web/url_helpers.h"

namespace gallery {
namespace {

constexpr std::size_t kHeaderBufferSize = 5000;

// The agent: the default, or the caller's User-Agent line.
Text AgentFrom(const Text& extraHeaders) {
  if (FindText(extraHeaders, "User-Agent:", {}, true) == -1) return kDefaultAgent;
  const Text agent = TrimBothEnds(TextBetween(extraHeaders, "User-Agent:", "\r\n"));
  return agent.empty() ? HeaderLineValue(extraHeaders) : agent;
}

// url with CR and LF percent-encoded, so that an address taken from a page cannot end the Referer
// line and start one of its own.
std::string OneLine(std::string_view url) {
  std::string line;
  for (char c : url) {
    if (c == '\r' || c == '\n') {
      line += c == '\r' ? "%0D" : "%0A";
    } else {
      line += c;
    }
  }
  return line;
}

// The caller's header lines completed with every default line whose name they lack.
Text CompleteHeaders(Text block, const Text& url, const Text& cookies) {
  if (block.empty()) {
    block = "Accept: */*";
  } else if (FindText(block, "Accept:") == -1) {
    block += "\r\nAccept: */*";
  }
  if (FindText(block, "Referer:") == -1) block += Text("\r\nReferer: " + OneLine(url.view()));
  if (FindText(block, "Accept-Language:") == -1) block += "\r\nAccept-Language: zh-cn";
  if (FindText(block, "Content-Type:") == -1) {
    block += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  if (!cookies.empty()) block += Text("\r\nCookie: ") + cookies;
  return block;
}

// What the fetch asks of libcurl for url, all but the header lines and the body; false when the
// request cannot be set up (no http or https address, or no host name): nothing is sent then.
// The address is put together apart (ComposeUrl), since one it refuses still completes the
// caller's header lines.
bool SetUpRequest(const Text& url, const WinInetFetchOptions& o, TransferRequest* t) {
  UrlPieces parts;
  // Control bytes a page wrote into an address go out encoded, as they always have; libcurl's
  // parser would refuse the address.
  if (!SplitUrl(EncodeControlBytes(url.view()), &parts, UrlSchemes::kHttpOrNone) ||
      !IsValidHostName(parts.host)) {
    return false;
  }
  t->proxy = FetcherProxy(o.proxy.value_or(Text()).view(), parts.secure);
  // The host goes out in lower case, as this fetcher has always sent it; the query goes along.
  const std::string object = (parts.path.empty() ? "/" : parts.path) + parts.extra;
  if (!ComposeUrl(parts.secure, platform::AsciiLowerCase(parts.host), parts.port, object,
                  &t->url)) {
    t->url.clear();
  }
  const int requested = o.method.value_or(0);
  static const char* const kVerbs[] = {"GET", "POST", "HEAD"};
  t->verb = kVerbs[requested < 0 || requested > 2 ? 0 : requested];
  t->userAgent = AgentFrom(o.extraHeaders ? *o.extraHeaders : Text()).str();
  t->followRedirects = !o.disableRedirects.value_or(false);
  // Without caller cookies the process's store sends and keeps them; with them, the caller's
  // text is the only cookie state.
  t->sharedCookieStore = o.cookies == nullptr;
  const PictureTimeouts limits = o.timeouts.value_or(PictureTimeouts{});
  t->connectTimeout = limits.connect;
  t->stallTimeout = limits.stall;
  t->caFile = o.caFile.value_or(std::string());
  return true;
}

// The request body, for every method but GET: postBytes, else postData's bytes (written back).
std::string RequestBody(const WinInetFetchOptions& o) {
  Bytes body = o.postBytes ? *o.postBytes : Bytes();
  if (body.empty()) body = ToBytes(o.postData.value_or(Text()));
  if (o.postBytes) *o.postBytes = body;
  return body.str();
}

}  // namespace

std::optional<TransferRequest> WinInetRequest(const Text& url, const WinInetFetchOptions& o) {
  // The header lines are completed before the address is read, so that the request is read in
  // one pass; they reach the caller only when the request could be set up.
  const Text block = CompleteHeaders(o.extraHeaders ? *o.extraHeaders : Text(), url,
                                     o.cookies ? *o.cookies : Text());
  TransferRequest t;
  if (!SetUpRequest(url, o, &t)) return std::nullopt;
  if (o.extraHeaders) *o.extraHeaders = block;
  if (t.verb != "GET") t.body = RequestBody(o);
  t.hasBody = !t.body.empty();
  t.headerLines = SplitHeaderBlock(block.view());
  // A line that is no header, or an address libcurl refused, sends nothing; the fetch still
  // goes to the end, with nothing received.
  if (t.url.empty() || !std::all_of(t.headerLines.begin(), t.headerLines.end(),
                                    [](const std::string& line) { return IsHeaderLine(line); })) {
    t.url.clear();
  }
  return t;
}

Bytes WinInetFetch(const Text& url, const WinInetFetchOptions& o) {
  if (o.bodyWhole) *o.bodyWhole = false;
  std::optional<TransferRequest> request = WinInetRequest(url, o);
  if (!request) return Bytes();
  TransferResult result;
  if (!request->url.empty()) result = RunTransfer(std::move(*request));
  if (o.bodyWhole) *o.bodyWhole = result.sent && result.whole();
  // A block that does not fit the 5000-byte buffer reads as that buffer left blank.
  const std::string& raw = result.headerBlock;
  const Text headers = NormaliseSetCookieNames(raw.empty() || raw.size() + 1 > kHeaderBufferSize
                                                   ? Text(std::string(kHeaderBufferSize, ' '))
                                                   : Text(std::string_view(raw)));
  if (o.responseHeaders) *o.responseHeaders = headers;

  Text responseCookies = CookiesSetBy(headers);
  if (o.cookies) MergeCookies(*o.cookies, responseCookies);
  if (o.responseCookies) *o.responseCookies = responseCookies;
  return Bytes(std::move(result.body));
}

}  // namespace gallery
