#pragma once

// Cutting values out of pages, header blocks and URLs. Pure functions: a missing piece gives the
// empty Text, the default port, or "/".

#include <optional>

#include "text/quote_marker.h"
#include "text/text.h"

namespace gallery {

// The text between the first startMarker at or after startPosition and the first endMarker that
// begins after it; empty when either is missing. Each "#引号" in a marker stands for '"'.
// TextBetween("a<b>c<d>", "<", ">") is "b"; TextBetween("a>b<c", "<", ">") is "".
[[nodiscard]] Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                               std::optional<int> startPosition = {}, bool ignoreCase = false);

// The text after the first ":" of line, without leading and trailing spaces; empty without ":".
// HeaderLineValue("User-Agent:  X/1.0 ") is "X/1.0".
[[nodiscard]] Text HeaderLineValue(const Text& line);

// UrlHost, UrlPort and UrlPath are the picture fetcher's own address rules, kept as they are
// because its wire depends on their answers, which differ from a URL parser's: any text is read as
// an address (no scheme means http, the first "http://" anywhere starts the host), and UrlPath
// searches for the host from the first byte. Everywhere else addresses are taken apart with
// SplitUrl (web/request_parts.h).

// The host of url in lower case, with its ":port" only when keepPort is true. A URL without
// scheme is read as http, and the first "http://" anywhere in it starts the host:
// UrlHost("HTTP://Pics.Example:8080/A", false) is "pics.example";
// UrlHost("a.example/r?to=http://b.example/x", false) is "b.example".
[[nodiscard]] Text UrlHost(const Text& url, bool keepPort);

// The number after the last ":" of the host (0 when nothing numeric follows it), else 443 for a
// URL beginning with "https" and 80 for any other. UrlPort("http://h.example:/x") is 0.
[[nodiscard]] int UrlPort(const Text& url);

// url from the first "/" at or after the first place its host occurs in it, query and fragment
// included, in url's own letter case; "/" when there is none. The host is searched from the first
// byte, so UrlPath("http://h/a") is "//h/a" (the "h" of "http").
[[nodiscard]] Text UrlPath(const Text& url);

}  // namespace gallery
