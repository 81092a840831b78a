#include "web/wininet_fetch.h"

#include "text/text_ops.h"
#include "web/cookies.h"
#include "web/curl_wininet_service.h"
#include "web/url_helpers.h"

namespace gallery {
namespace {

constexpr std::uint32_t kReadBufferSize = 1024;
constexpr std::uint32_t kHeaderBufferSize = 5000;

// The agent: the default, or the caller's User-Agent line.
Text AgentFrom(const Text& extraHeaders) {
  if (FindText(extraHeaders, "User-Agent:", {}, true) == -1) return kDefaultAgent;
  const Text agent = TrimBothEnds(TextBetween(extraHeaders, "User-Agent:", "\r\n"));
  return agent.empty() ? HeaderLineValue(extraHeaders) : agent;
}

std::uint32_t RequestFlags(bool cookiesSupplied, bool disableRedirects, bool secure) {
  std::uint32_t flags = kFlagReload | kFlagNeedFile;
  if (cookiesSupplied) flags |= kFlagNoCookies;
  if (disableRedirects) flags |= kFlagNoAutoRedirect;
  flags |= secure ? kFlagSecure : kFlagIgnoreRedirectToHttps;
  return flags;
}

// url with CR and LF percent-encoded, so that an address taken from a page cannot end the Referer
// line and start one of its own.
Text OneLine(const Text& url) {
  return ReplaceSubtext(ReplaceSubtext(url, "\r", "%0D", {}, {}, true), "\n", "%0A", {}, {}, true);
}

// The caller's header lines completed with every default line whose name they lack.
Text CompleteHeaders(Text block, const Text& url, const Text& cookies) {
  if (block.empty()) {
    block = "Accept: */*";
  } else if (FindText(block, "Accept:") == -1) {
    block += "\r\nAccept: */*";
  }
  if (FindText(block, "Referer:") == -1) block += Text("\r\nReferer: ") + OneLine(url);
  if (FindText(block, "Accept-Language:") == -1) block += "\r\nAccept-Language: zh-cn";
  if (FindText(block, "Content-Type:") == -1) {
    block += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  if (!cookies.empty()) block += Text("\r\nCookie: ") + cookies;
  return block;
}

// The name=value part of every Set-Cookie line, joined by "; ".
Text CookiesFromHeaders(const Text& headers) {
  Text cookies;
  for (const Text& line : SplitText(headers, Text("\r\n"))) {
    if (FindText(line, "Set-Cookie") == -1) continue;
    const Text value = FindText(line, ";") != -1
                           ? TextBetween(line, "Set-Cookie:", ";")
                           : ReplaceSubtext(line, "Set-Cookie:", {}, {}, {}, false);
    cookies += TrimBothEnds(value) + "; ";
  }
  return TextLeft(cookies, TextLength(cookies) - 2);
}

}  // namespace

Bytes WinInetFetch(WinInetService& s, const Text& url, const WinInetFetchOptions& o) {
  if (o.bodyWhole) *o.bodyWhole = false;
  const int requested = o.method.value_or(0);
  const int method = requested < 0 || requested > 2 ? 0 : requested;
  static const char* const kVerbs[] = {"GET", "POST", "HEAD"};
  const bool secure = TextLeft(ToLowerCase(url), 5) == "https";
  const Text extraIn = o.extraHeaders ? *o.extraHeaders : Text();
  const Text agent = AgentFrom(extraIn);
  const Text proxy = o.proxy.value_or(Text());

  const Text proxyName = secure ? proxy : Text("http=") + proxy;
  const Text noBypass;
  const HttpHandle session = proxy.empty()
                                 ? s.InternetOpen(agent, kOpenTypeDirect, nullptr, nullptr)
                                 : s.InternetOpen(agent, kOpenTypeProxy, &proxyName, &noBypass);
  const HttpHandle connection =
      session ? s.InternetConnect(session, UrlHost(url, false), UrlPort(url), kServiceHttp) : 0;
  const HttpHandle request =
      connection ? s.HttpOpenRequest(connection, kVerbs[method], UrlPath(url), "HTTP/1.1",
                                     RequestFlags(o.cookies != nullptr,
                                                  o.disableRedirects.value_or(false), secure))
                 : 0;
  if (!request) {
    s.InternetCloseHandle(connection);
    s.InternetCloseHandle(session);
    return Bytes();
  }

  const Text block = CompleteHeaders(extraIn, url, o.cookies ? *o.cookies : Text());
  if (o.extraHeaders) *o.extraHeaders = block;
  Bytes body;
  if (method != 0) {
    body = o.postBytes ? *o.postBytes : Bytes();
    if (body.empty()) body = ToBytes(o.postData.value_or(Text()));
    if (o.postBytes) *o.postBytes = body;
  }
  s.HttpSendRequest(request, block, body);

  std::string received;
  char buffer[kReadBufferSize];
  std::uint32_t n = 0;
  bool readOk = true;
  while ((readOk = s.InternetReadFile(request, buffer, kReadBufferSize, &n)) && n > 0) {
    received.append(buffer, std::min(n, kReadBufferSize));
  }

  std::string raw(kHeaderBufferSize, ' ');
  raw.push_back('\0');
  std::uint32_t length = kHeaderBufferSize;
  s.HttpQueryRawHeaders(request, raw.data(), &length);
  if (o.bodyWhole) *o.bodyWhole = readOk;
  const Text headers = ReplaceSubtext(Text(raw), "Set-Cookie", "Set-Cookie", {}, {}, false);
  if (o.responseHeaders) *o.responseHeaders = headers;

  s.InternetCloseHandle(request);
  s.InternetCloseHandle(connection);
  s.InternetCloseHandle(session);

  Text responseCookies = CookiesFromHeaders(headers);
  if (o.cookies) MergeCookies(*o.cookies, responseCookies);
  if (o.responseCookies) *o.responseCookies = responseCookies;
  return Bytes(std::move(received));
}

Bytes WinInetFetch(const Text& url, const WinInetFetchOptions& options) {
  CurlWinInetService service;
  return WinInetFetch(service, url, options);
}

}  // namespace gallery
