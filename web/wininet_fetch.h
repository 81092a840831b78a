#pragma once

// Fetching raw content (pictures) as Bytes: one HTTP(S) request with the raw fetcher's default
// header lines, the body returned exactly as received.
//
// A picture's way, from the engine to libcurl and back:
//   the engine (app/engine/album_engine.cc) asks WinInetRequest (here) for the request, which
//   completes the header lines; a blocking caller asks WinInetFetch, which also runs it;
//   web/request_parts.cc takes the address apart (SplitUrl), puts the request address together
//   (ComposeUrl) and picks the proxy (FetcherProxy);
//   web/transfer.h runs that one request on web/curl_loop.cc's thread, and its result comes
//   back here as a TransferResult.

#include <chrono>
#include <optional>
#include <string>

#include "text/text.h"
#include "web/transfer_request.h"

namespace gallery {

// The agent sent when the caller's header lines name none.
inline constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// How long a picture request may take to connect, and may then go without a byte.
struct PictureTimeouts {
  std::chrono::milliseconds connect{60000};
  std::chrono::milliseconds stall{30000};
};

// The optional parameters of WinInetFetch. An input left out (std::nullopt) behaves as its empty
// value; an in/out or out parameter is a pointer, used only when not null. `cookies` counts as
// supplied when its pointer is not null, even when it points at an empty Text.
struct WinInetFetchOptions {
  std::optional<int> method = {};     // 0 GET, 1 POST, 2 HEAD; anything else GET
  std::optional<Text> postData = {};  // the body when postBytes is empty and the method is not GET
  Text* cookies = nullptr;            // in/out: sent in a Cookie line, then merged with the reply's
  Text* responseCookies = nullptr;    // out: name=value pieces the reply set, joined by "; "
  Text* extraHeaders = nullptr;       // in/out: the caller's lines; completed with the defaults
  Text* responseHeaders = nullptr;    // out: the raw header block, "Set-Cookie" names normalised
  std::optional<bool> disableRedirects = {};
  Bytes* postBytes = nullptr;      // in/out: the body as Bytes; set from postData when empty
  std::optional<Text> proxy = {};  // "host:port"; empty: the process's proxy (process_proxy.h)
  bool* bodyWhole = nullptr;       // out: false when the body was cut short or nothing arrived
  std::optional<PictureTimeouts> timeouts = {};  // the limits above; left out, the defaults
  std::optional<std::string> caFile = {};  // trusted authorities for https; left out, the system's
};

// Fetches url and returns the response body exactly as received, whatever the HTTP status; empty
// Bytes when the request cannot be set up or nothing arrived. Never throws. It blocks the calling
// thread until the body is whole: call it from a worker, never the window.
// url is taken apart with SplitUrl (web/request_parts.h); one that names no scheme is http. The
// request goes over its scheme to its host, in lower case, and port, for its path and query (a
// path of "/" when it has none); control bytes in it are sent percent-encoded. A scheme other
// than http and https, a host that is no host name, or a bad port (0, or beyond 65535) sends
// nothing and touches no out-parameter.
// HTTP/1.1 over http, HTTP/2 where an https server offers it; an https request never follows a
// redirect to http. Without `cookies` the process's in-memory cookie store is used; with them a
// Cookie line is an ordinary header line, sent only while redirects stay on the first scheme,
// host and port. A header line without a colon sends nothing. Nothing waits forever: 60 s to
// connect, then 30 s without a byte ends the transfer; one that keeps moving is never cut. The
// response header block is delivered when it fits 5000 bytes, else as 5000 spaces.
// WinInetFetch("http://pics.example/p/1.jpg") is the picture's bytes.
Bytes WinInetFetch(const Text& url, const WinInetFetchOptions& options = {});

// The request WinInetFetch(url, options) makes, for a caller that runs it asynchronously
// (web/transfer.h), with extraHeaders and postBytes written as WinInetFetch writes them; nullopt
// when nothing is sent and no out-parameter touched, and a request without url when it is refused
// after the header lines were completed (then nothing is sent either).
// WinInetRequest("http://pics.example/p/1.jpg")->url is "http://pics.example/p/1.jpg".
[[nodiscard]] std::optional<TransferRequest> WinInetRequest(
    const Text& url, const WinInetFetchOptions& options = {});

}  // namespace gallery
