#pragma once

// Fetching a web page as GBK Text: one HTTP(S) request with the page fetcher's default header
// lines, the body read whole and converted from the charset the page declares.

#include <optional>

#include "text/text.h"
#include "web/winhttp_service.h"

namespace gallery {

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
};

// The message a failure code (700 … 713) puts into `status`, as GBK Text.
// StatusMessage(713) is "713 读取数据失败!".
[[nodiscard]] Text StatusMessage(int code);

// Fetches url and returns the page as GBK Text (after the charset conversion of DecodePageText,
// each zero byte of the body read as "?"); empty on every failure but a failed read (713), which
// keeps what arrived. A body longer than kMaxPageBytes is a failed read that keeps nothing: the
// page is empty and no more than one byte beyond the limit is read. Never throws. It blocks the
// calling thread until the page is whole: call it from a worker, never the window.
// WinHttpFetch("http://example.test/list.html") is the page.
Text WinHttpFetch(const Text& url, const WinHttpFetchOptions& options = {});

// The same against a given service (tests hand in scripted ones).
Text WinHttpFetch(WinHttpService& service, const Text& url, const WinHttpFetchOptions& options);

}  // namespace gallery
