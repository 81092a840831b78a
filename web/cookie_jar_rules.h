#pragma once

// How libcurl's cookie jar (7.88, the one the program runs on) reads the Set-Cookie lines of a
// response, told as far as web/cookie_bounds.h needs it: which stored cookie a line makes or
// replaces, and whether it takes one out. The rules mirror libcurl's own, since a cookie the jar
// holds can only be taken out again by naming it exactly as the jar does (domain, whether
// subdomains match, path, name; letter case ignored in each). Pure functions: no jar is touched.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// libcurl keeps no more than this many cookies out of one response (MAX_SET_COOKIE_AMOUNT).
inline constexpr std::size_t kMaxJarCookiesPerResponse = 50;

// One cookie as the jar tells cookies apart. Every field is in lower case: the jar compares each
// with letter case ignored, so two spellings are one cookie.
struct CookieId {
  std::string domain;      // the host, or the Domain attribute without its leading dot
  bool tailmatch = false;  // subdomains match too: set by a Domain attribute on a host name
  std::string path;        // as the jar keeps it for comparing: "/a/" and "/a" are both "/a"
  std::string name;
  friend bool operator==(const CookieId&, const CookieId&) = default;
};

// What a response's address means to the jar: the host it files cookies under (an IPv6 literal
// without brackets), the path that gives a cookie without Path attribute its path, and whether
// the jar lets the response set Secure cookies.
struct CookieOrigin {
  std::string host;
  std::string path;
  bool secure = false;
};

// The origin of a response from url (http or https, taken apart with SplitUrl); false for an
// address SplitUrl refuses. The jar trusts https, and http to localhost, 127.0.0.1 and ::1.
// CookieOriginOf("http://Pics.example/a/1.jpg?x", &o) gives host "Pics.example", path
// "/a/1.jpg" and secure false.
[[nodiscard]] bool CookieOriginOf(std::string_view url, CookieOrigin* origin);

// What one Set-Cookie value does to the jar: which cookie it sets or replaces, or, when it is
// already expired (Max-Age 0 or below, an Expires date past), which one it takes out.
struct SetCookieEffect {
  CookieId id;
  bool removes = false;
};

// The effect of value (the text after "Set-Cookie:") in a response from origin, at time now;
// nothing when the jar refuses the line (no name=value first, a Domain attribute that does not
// cover the host, Secure from an origin the jar does not trust, a TAB or a control byte in it).
// Public-suffix checks are not mirrored: a line the jar refuses for that reads as accepted.
// ReadSetCookie({"h.example", "/a/1.jpg", false}, "Sid=1; Domain=.H.example", now) gives
// {{"h.example", true, "/a", "sid"}, false}.
[[nodiscard]] std::optional<SetCookieEffect> ReadSetCookie(const CookieOrigin& origin,
                                                           std::string_view value, std::time_t now);

// The Set-Cookie values of one response, and the address it answered.
struct ResponseCookies {
  std::string url;
  std::vector<std::string> values;
};

// The responses of one transfer out of its header blocks (each a status line, header lines
// ending in "\r\n", an empty line; redirects first, as libcurl received them): the first answered
// url, each one after a redirect (3xx with Location) answered the Location resolved against the
// address before it, and any other answered the same address again (an authentication retry).
// Responses whose address cannot be worked out are left out. Header names are read with letter
// case ignored. CookiesByResponse("http://h/a", "HTTP/1.1 302 Found\r\nLocation: /b\r\n"
// "Set-Cookie: x=1\r\n\r\nHTTP/1.1 200 OK\r\nSet-Cookie: y=2\r\n\r\n") gives
// {{"http://h/a", {"x=1"}}, {"http://h/b", {"y=2"}}}.
[[nodiscard]] std::vector<ResponseCookies> CookiesByResponse(std::string_view url,
                                                             std::string_view headerBlocks);

// A line for CURLOPT_COOKIELIST that takes cookie id out of the jar: a cookie-file line for the
// same domain, subdomain flag, path and name, expired long ago. The jar lets it replace the cookie
// and drops it before its next use. (A "Set-Cookie:" line cannot stand in for it: with no request
// host the jar files one without Domain under no domain at all, and one with Domain as a cookie
// its subdomains match, so neither replaces a cookie a host set for itself.)
// RemovalLine({"h.example", false, "/a", "sid"}) is ".h.example\tFALSE\t/a/\tTRUE\t1\tsid\t".
[[nodiscard]] std::string RemovalLine(const CookieId& id);

}  // namespace gallery
