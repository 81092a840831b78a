#pragma once

// Building a libcurl request from the pieces the fetchers hand their services, safely: nothing a
// page or caller supplies may split a header line, smuggle a second URL component in, or pick a
// protocol other than http and https.

#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// True for a host name (letters, digits, "-", "_", ".") or a bracketed IPv6 literal.
[[nodiscard]] bool IsValidHostName(std::string_view host);

// "http://host:port" + path, with bytes that may not stand in a URL (controls, space, quotes,
// "#"-less specials and everything from 0x7F up) percent-encoded in path. path starts with "/".
[[nodiscard]] std::string BuildUrl(bool secure, std::string_view host, int port,
                                   std::string_view path);

// The lines of a header block separated by "\r\n"; a lone CR or LF inside a line becomes a space
// so it can never start a line of its own; empty lines are dropped.
[[nodiscard]] std::vector<std::string> SplitHeaderBlock(std::string_view block);

// The proxy to use for a request out of a proxy list in the services' notation: entries
// separated by ";" or spaces, each "host:port" (every scheme) or "scheme=host:port" (that scheme
// only). Empty when no entry applies.
[[nodiscard]] std::string ProxyFor(std::string_view proxyList, bool secure);

}  // namespace gallery
