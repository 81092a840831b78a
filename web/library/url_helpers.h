#pragma once

// Library surface: UrlHost, UrlPort and UrlPath, the address rules the picture fetcher once had,
// which the program itself never calls; kept and tested for other callers in gallery_web_library,
// which only the tests link. Their answers differ from a URL parser's: any text is read as an
// address (no scheme means http, the first "http://" anywhere starts the host), and UrlPath
// searches for the host from the first byte. The program takes addresses apart with SplitUrl
// (web/request_parts.h).

#include "text/text.h"

namespace gallery {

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
