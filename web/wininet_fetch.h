#pragma once

// Fetching raw content (pictures) as Bytes: one HTTP(S) request with the raw fetcher's default
// header lines, the body returned exactly as received.

#include <optional>

#include "text/text.h"
#include "web/wininet_service.h"

namespace gallery {

// The agent sent when the caller's header lines name none.
inline constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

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
};

// Fetches url and returns the response body exactly as received, whatever the HTTP status; empty
// Bytes when the request cannot be set up or nothing arrived. Never throws.
// The request goes to the host and port UrlHost and UrlPort give, for the path UrlPath gives.
// WinInetFetch("http://pics.example/p/1.jpg") is the picture's bytes.
Bytes WinInetFetch(const Text& url, const WinInetFetchOptions& options = {});

// The same against a given service (tests hand in scripted ones).
Bytes WinInetFetch(WinInetService& service, const Text& url, const WinInetFetchOptions& options);

}  // namespace gallery
