#pragma once

// Building a libcurl request from the pieces the fetchers hand over, safely: nothing a
// page or caller supplies may split a header line, smuggle a second URL component in, or pick a
// protocol other than http and https. URLs are taken apart and put together with libcurl's URL
// API.

#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// True for a host name (letters, digits, "-", "_", ".") or a bracketed IPv6 literal.
[[nodiscard]] bool IsValidHostName(std::string_view host);

// The pieces of an absolute URL, as libcurl's URL API reads it.
struct UrlPieces {
  std::string scheme;     // in lower case
  bool secure = false;    // the scheme is https
  bool userInfo = false;  // a user name or password was written (it is not kept)
  std::string host;       // an IPv6 literal in brackets
  int port = 0;           // the scheme's default when the URL names none (0 if it has none)
  int namedPort = 0;      // the port as written, 0 when none or the scheme's default
  std::string path;       // "" when nothing but a query or fragment follows the host
  std::string extra;      // "?query" and "#fragment" as present; "" for none
};

// Which schemes SplitUrl takes: http and https; the same, with an address that names no scheme
// read as http (the picture fetcher's rule: "pics.example/1.jpg" is "http://pics.example/1.jpg");
// or any libcurl can parse (a proxy's socks5h).
enum class UrlSchemes { kHttp, kHttpOrNone, kAny };

// The one URL splitter of the program: the fetchers, the site-root check and the proxy setting
// all take addresses apart with it. False when url is malformed (a bad port, a zero byte, no
// host) or its scheme is not one `schemes` allows. Dot segments stay in the path; spaces are let
// through, as WinHTTP's parser does (they are encoded when the URL is composed).
// SplitUrl("http://ann@h.example:8080/p?x=1", &p) gives host "h.example", port 8080, path "/p",
// extra "?x=1" and userInfo true.
[[nodiscard]] bool SplitUrl(std::string_view url, UrlPieces* pieces,
                            UrlSchemes schemes = UrlSchemes::kHttp);

// text with its control bytes (below 0x20, and 0x7F) percent-encoded, as ComposeUrl sends them:
// for an address that should still be read when a page wrote a line break or a tab into it.
// EncodeControlBytes("/a\r\nb") is "/a%0D%0Ab".
[[nodiscard]] std::string EncodeControlBytes(std::string_view text);

// Puts a request address together: scheme, host and port as given, then the path and query of
// objectName with bytes that may not stand in a URL (controls, space, quotes and the like, and
// everything from 0x7F up) percent-encoded, and its fragment left out, so that a fragment is
// never sent. False when libcurl rejects a piece (for example the host).
[[nodiscard]] bool ComposeUrl(bool secure, std::string_view host, int port,
                              std::string_view objectName, std::string* url);

// The lines of a header block separated by "\r\n"; a lone CR or LF inside a line becomes a space
// so it can never start a line of its own; empty lines are dropped.
[[nodiscard]] std::vector<std::string> SplitHeaderBlock(std::string_view block);

// True for a line libcurl can send as a header: a name of one or more bytes, then a colon.
[[nodiscard]] bool IsHeaderLine(std::string_view line);

// Lines for libcurl's cookie list (CURLOPT_COOKIELIST) that make each "name=value" piece of
// cookies ("a=1; b=2") a cookie of url's host alone, for every path, for this session: libcurl
// then sends them to that host, over http or https and on any port, as cookies that host had
// set, and never to another host. Pieces holding a tab or a control byte are left out; url is
// taken apart with SplitUrl, and an address it refuses gives no lines.
[[nodiscard]] std::vector<std::string> HostCookieLines(std::string_view url,
                                                       std::string_view cookies);

// The proxy to use for a request out of a proxy list in Windows' notation: entries
// separated by ";" or spaces, each "host:port" (every scheme) or "scheme=host:port" (that scheme
// only). Empty when no entry applies.
[[nodiscard]] std::string ProxyFor(std::string_view proxyList, bool secure);

// The proxy a fetcher's `proxy` option names for one request, "" for an empty option: ProxyFor of
// the option unchanged for https, and of "http=" + option for http (so for http the first entry
// wins whatever it says). FetcherProxy("p:3128", false) is "p:3128".
[[nodiscard]] std::string FetcherProxy(std::string_view proxy, bool secure);

}  // namespace gallery
