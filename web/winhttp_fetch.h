#pragma once

// Fetching a web page as GBK Text: one HTTP(S) request with the page fetcher's default header
// lines, the body read whole (decoded first when the server sent it compressed, asked or not: the
// request's Accept-Encoding line stays the fetcher's own) and converted from the charset the page
// declares. A page's way:
//   the engine (app/engine/album_engine.cc) asks WinHttpRequest (here) for the request, and
//   reads the result with WinHttpPage; a blocking caller asks WinHttpFetch, which does both;
//   web/request_parts.cc takes the address apart (SplitUrl) and puts the request together;
//   web/transfer.h runs that one request on web/curl_loop.cc's thread;
//   web/charset.cc decodes the body, which goes back here, then to the caller.
//
// Requests speak HTTP/1.1 over http, HTTP/2 where an https server offers it, and an https request
// never follows a redirect to http (the fetch then fails with 712). Cookies: without `cookies`
// none is stored or sent by the fetch itself, and a caller's Cookie line is an ordinary header
// line, which libcurl sends only while redirects stay on the first scheme, host and port. With
// `cookies` the request keeps a cookie store of its own: Cookie lines go into it as cookies of
// the address's host (sent to that host on every hop, over http or https, on any port, and never
// to another host), what a redirect response sets is sent on the following hops, and it is
// merged into `cookies` before what the final response sets.

#include <cstddef>
#include <optional>
#include <string>

#include "text/text.h"
#include "web/transfer_request.h"
#include "web/transfer_result.h"

namespace gallery {

// No list or album page comes near this size (the largest real ones are a few hundred KB): the
// page fetcher takes a longer body for a failed fetch and reads no further than one byte beyond
// it, so a hostile page cannot hold the program's memory.
inline constexpr std::size_t kMaxPageBytes = 8u << 20;

// The optional parameters of WinHttpFetch. An input left out (std::nullopt) behaves as its empty
// value; an in/out or out parameter is a pointer, delivered only when not null. `cookies` counts
// as supplied when its pointer is not null, even when it points at an empty Text.
struct WinHttpFetchOptions {
  std::optional<int> method = {};     // 0 GET, 1 POST, 2 HEAD, 3 PUT; anything else GET
  std::optional<Text> postData = {};  // body bytes, sent as they are for every method
  Text* cookies = nullptr;            // in/out: sent in a Cookie line, then merged with the reply's
  Text* responseCookies = nullptr;    // out: name=value pieces the reply set, joined by "; "
  std::optional<Text> extraHeaders = {};  // the caller's lines, "\r\n" between them
  Text* responseHeaders = nullptr;  // out: the raw header block, "Set-Cookie" names normalised
  std::optional<bool> disableRedirects = {};
  std::optional<Text> userName = {};  // basic authentication, when both it and password are given
  std::optional<Text> password = {};
  std::optional<Text> proxy = {};  // "host:port"; empty: the process's proxy (process_proxy.h)
  std::optional<Text> proxyUser = {};
  std::optional<Text> proxyPassword = {};
  std::optional<int> timeoutSeconds = {};  // per phase; 0 or less means 30
  Text* location = nullptr;                // out: the value of the reply's "Location: " line
  Text* status = nullptr;         // out: "200 OK", or a failure message "700 …" to "713 …"
  Bytes* responseBody = nullptr;  // out: the body as received
  std::optional<std::string> caFile = {};  // trusted authorities for https; left out, the system's
};

// The message a failure code (700 … 713) puts into `status`, as GBK Text. WinHttpFetch produces
// 701 (the URL is no absolute http or https address with a host name and a port), 710 (a header
// line without a colon: nothing is sent), 711 (nothing could be sent: no connection, an address
// libcurl refuses), 712 (no response: none within the timeout, or a redirect from https to
// http) and 713 (the body broke off, or went beyond kMaxPageBytes). 700 and 702 to 709 name
// steps of the Windows service that nothing here can fail (platform check, handles, timeouts,
// credentials, options): they are never produced on this platform, and kept for their texts.
// StatusMessage(713) is "713 读取数据失败!".
[[nodiscard]] Text StatusMessage(int code);

// Fetches url and returns the page as GBK Text (after the charset conversion of DecodePageText,
// each zero byte of the body read as "?"); empty on every failure but a failed read (713), which
// keeps what arrived. A body longer than kMaxPageBytes is a failed read that keeps nothing: the
// page is empty and no more than one byte beyond the limit is read. Never throws. It blocks the
// calling thread until the page is whole: call it from a worker, never the window.
// WinHttpFetch("http://example.test/list.html") is the page.
Text WinHttpFetch(const Text& url, const WinHttpFetchOptions& options = {});

// WinHttpFetch in two halves, for a caller that runs the exchange asynchronously (web/transfer.h):
// WinHttpRequest sets up the request WinHttpFetch would send, or returns the failure code (701,
// 710, 711) that keeps it from being sent, with its message in `status`; WinHttpPage then reads
// the exchange's result as WinHttpFetch would, out-parameters included, and returns the page. It
// takes the body out of result, and hands a large body's memory back to the system.
// TransferRequest r; if (WinHttpRequest(url, {}, &r) == 0) StartTransfer(r, done);
[[nodiscard]] int WinHttpRequest(const Text& url, const WinHttpFetchOptions& options,
                                 TransferRequest* request);
[[nodiscard]] Text WinHttpPage(TransferResult& result, const WinHttpFetchOptions& options = {});

}  // namespace gallery
