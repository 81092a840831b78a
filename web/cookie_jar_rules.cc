#include "web/cookie_jar_rules.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ascii_case.h"
#include "web/curl_url.h"
#include "web/request_parts.h"

namespace gallery {
namespace {

// libcurl drops a cookie whose name or value reaches this length (MAX_NAME less one).
constexpr std::size_t kMaxCookieField = 4095;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The C library's white space in the "C" locale, as libcurl's scanner skips it.
bool IsSpace(char c) { return IsBlank(c) || (c >= '\n' && c <= '\r'); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// True for a numeric IPv4 or IPv6 address: the jar matches such hosts whole, never by suffix.
bool IsIpAddress(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// True when host is domain or ends in "." + domain.
bool TailMatches(std::string_view domain, std::string_view host) {
  if (host.size() < domain.size()) return false;
  const std::size_t start = host.size() - domain.size();
  if (!platform::AsciiEqualsIgnoringCase(domain, host.substr(start))) return false;
  return start == 0 || host[start - 1] == '.';
}

// A path as the jar compares it: quotes around it dropped, "/" for one not starting with "/",
// one trailing "/" cut.
std::string JarPath(std::string_view path) {
  if (!path.empty() && path.front() == '"') path.remove_prefix(1);
  if (!path.empty() && path.back() == '"') path.remove_suffix(1);
  if (path.empty() || path.front() != '/') return "/";
  if (path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

// The path a cookie without Path attribute gets: the request path up to its last "/".
std::string DefaultPath(std::string_view requestPath) {
  const std::size_t slash = requestPath.rfind('/');
  return slash == std::string_view::npos ? "/" : std::string(requestPath.substr(0, slash + 1));
}

// One ";"-separated piece of a Set-Cookie value, scanned as libcurl scans it: the name runs to
// "=", ";" or a TAB; the value follows the "=" (blanks before it allowed).
struct Pair {
  std::string_view name;   // trailing blanks cut
  std::string_view value;  // blanks cut at both ends
  bool equalsFollows = false;
  bool tooLong = false;
};

bool ScanPair(std::string_view piece, Pair* pair) {
  const std::size_t end = std::min(piece.find_first_of("\t\r\n="), piece.size());
  if (end == 0) return false;
  std::string_view rest = piece.substr(end);
  pair->equalsFollows = !rest.empty() && rest.front() == '=';
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  std::string_view raw = !rest.empty() && rest.front() == '=' ? rest.substr(1) : "";
  raw = raw.substr(0, std::min(raw.find_first_of("\r\n"), raw.size()));
  pair->tooLong = end >= kMaxCookieField || raw.size() >= kMaxCookieField ||
                  end + raw.size() > kMaxCookieField + 1;
  pair->name = TrimBlanks(piece.substr(0, end));
  pair->value = TrimBlanks(raw);
  return true;
}

// What the pieces of one Set-Cookie value told so far.
struct Parsed {
  std::string name;
  std::optional<std::string> path;    // the Path attribute as written
  std::optional<std::string> domain;  // an accepted Domain attribute
  bool tailmatch = false;
  bool secure = false;
  bool refused = false;
  std::optional<std::string> maxAge;
  std::optional<std::string> expires;
  bool securePrefix = false;  // "__Secure-": only a Secure cookie may have it
  bool hostPrefix = false;    // "__Host-": only a Secure cookie of the host for "/"
};

bool HasControlByte(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return true;
  }
  return false;
}

void ReadDomain(std::string_view value, const CookieOrigin& origin, Parsed* c) {
  if (!value.empty() && value.front() == '.') value.remove_prefix(1);
  const bool ip = IsIpAddress(origin.host);
  if ((ip && value == origin.host) || (!ip && TailMatches(value, origin.host))) {
    c->domain = std::string(value);
    c->tailmatch = !ip;
  } else {
    c->refused = true;
  }
}

// Applies a piece after the first; pieces the jar does not know are passed over.
void ReadAttribute(const Pair& p, const CookieOrigin& origin, Parsed* c) {
  using platform::AsciiEqualsIgnoringCase;
  if (p.value.empty()) {
    if (AsciiEqualsIgnoringCase(p.name, "secure")) {
      c->secure = origin.secure;
      c->refused |= !origin.secure;
      return;
    }
    if (!p.equalsFollows || AsciiEqualsIgnoringCase(p.name, "httponly")) return;
  }
  if (AsciiEqualsIgnoringCase(p.name, "path")) {
    c->path = std::string(p.value);
  } else if (AsciiEqualsIgnoringCase(p.name, "domain") && !p.value.empty()) {
    ReadDomain(p.value, origin, c);
  } else if (AsciiEqualsIgnoringCase(p.name, "max-age")) {
    c->maxAge = std::string(p.value);
  } else if (AsciiEqualsIgnoringCase(p.name, "expires")) {
    c->expires = std::string(p.value);
  }
}

// Reads every piece of value; the first piece with a name is the cookie.
void ReadPieces(std::string_view value, const CookieOrigin& origin, Parsed* c) {
  std::size_t start = 0;
  while (start < value.size() && !c->refused) {
    std::size_t end = std::min(value.find(';', start), value.size());
    std::string_view piece = value.substr(start, end - start);
    start = end + 1;
    while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
    Pair p;
    if (!ScanPair(piece, &p)) continue;
    c->refused = p.tooLong || p.value.find('\t') != std::string_view::npos;
    if (p.name.size() > 3 && p.name.substr(0, 2) == "__") {
      c->securePrefix |= platform::AsciiStartsWithIgnoringCase(p.name, "__Secure-");
      c->hostPrefix |= platform::AsciiStartsWithIgnoringCase(p.name, "__Host-");
    }
    if (!c->name.empty()) {
      ReadAttribute(p, origin, c);
      continue;
    }
    c->refused |=
        !p.equalsFollows || p.name.empty() || HasControlByte(p.name) || HasControlByte(p.value);
    c->name = std::string(p.name);
  }
}

// A Max-Age as libcurl reads it: what is no whole number above zero expires the cookie at once,
// except a number too large to read, which never expires it.
bool MaxAgeExpires(std::string_view text) {
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (text.empty() || text.front() == '-' || IsSpace(text.front())) return true;
  const std::string digits(text);
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(digits.c_str(), &end, 10);
  if (errno == ERANGE) return false;
  return end == digits.c_str() || seconds == 0;
}

// An Expires date as libcurl reads it: unreadable dates and dates before 1970 make a session
// cookie, and the very first second of 1970 counts as past.
bool ExpiresBefore(const std::string& date, std::time_t now) {
  const std::time_t when = curl_getdate(date.c_str(), nullptr);
  if (when == 0) return true;
  return when > 0 && when < now;
}

}  // namespace

bool CookieOriginOf(std::string_view url, CookieOrigin* origin) {
  UrlPieces parts;
  if (!SplitUrl(url, &parts)) return false;
  std::string host = parts.host;
  if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  // The jar's own list of origins it trusts with Secure cookies over plain http.
  origin->secure = parts.secure || platform::AsciiEqualsIgnoringCase(host, "localhost") ||
                   host == "127.0.0.1" || host == "::1";
  origin->host = std::move(host);
  origin->path = parts.path.empty() ? "/" : parts.path;
  return true;
}

std::optional<SetCookieEffect> ReadSetCookie(const CookieOrigin& origin, std::string_view value,
                                             std::time_t now) {
  Parsed c;
  ReadPieces(value, origin, &c);
  if (c.refused || c.name.empty()) return std::nullopt;
  const std::string path = c.path ? *c.path : DefaultPath(origin.path);
  if (c.securePrefix && !c.secure) return std::nullopt;
  if (c.hostPrefix && !(c.secure && path == "/" && !c.tailmatch)) return std::nullopt;
  SetCookieEffect effect;
  effect.id.domain = platform::AsciiLowerCase(c.domain ? *c.domain : origin.host);
  effect.id.tailmatch = c.tailmatch;
  effect.id.path = platform::AsciiLowerCase(JarPath(path));
  effect.id.name = platform::AsciiLowerCase(c.name);
  // Max-Age wins over Expires, as in the jar.
  effect.removes =
      c.maxAge ? MaxAgeExpires(*c.maxAge) : c.expires && ExpiresBefore(*c.expires, now);
  return effect;
}

namespace {

// The address a redirect to location leads to from base, resolved as libcurl resolves it when
// it follows; "" when it cannot be.
std::string Resolve(const std::string& base, const std::string& location) {
  CurlUrl u(curl_url());
  const unsigned flags = CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;
  if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), flags) != CURLUE_OK ||
      curl_url_set(u.get(), CURLUPART_URL, location.c_str(), flags | CURLU_URLENCODE) !=
          CURLUE_OK) {
    return {};
  }
  return UrlPart(u.get(), CURLUPART_URL);
}

std::string HeaderValue(std::string_view line) {
  return std::string(TrimBlanks(line.substr(line.find(':') + 1)));
}

}  // namespace

std::vector<ResponseCookies> CookiesByResponse(std::string_view url,
                                               std::string_view headerBlocks) {
  std::vector<ResponseCookies> responses;
  std::string address(url);
  std::string location;
  long status = 0;
  for (const std::string& line : SplitHeaderBlock(headerBlocks)) {
    if (line.rfind("HTTP/", 0) == 0) {
      if (!responses.empty() && status >= 300 && status < 400 && !location.empty()) {
        address = Resolve(address, location);
      }
      if (address.empty()) break;
      responses.push_back({address, {}});
      const std::size_t space = line.find(' ');
      status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
      location.clear();
    } else if (responses.empty()) {
      continue;
    } else if (platform::AsciiStartsWithIgnoringCase(line, "set-cookie:")) {
      // The jar reads the whole rest of the line, blanks included.
      responses.back().values.push_back(line.substr(11));
    } else if (platform::AsciiStartsWithIgnoringCase(line, "location:")) {
      location = HeaderValue(line);
    }
  }
  return responses;
}

std::string RemovalLine(const CookieId& id) {
  // Cookie-file fields: domain (one leading dot is dropped, so a dot first keeps any domain
  // whole), subdomains, path (the jar cuts one trailing "/", so one is added to give back
  // id.path exactly), secure (set, so that "__Secure-" and "__Host-" names are let in), expiry,
  // name, value (empty).
  return "." + id.domain + (id.tailmatch ? "\tTRUE\t" : "\tFALSE\t") + id.path + "/\tTRUE\t1\t" +
         id.name + "\t";
}

}  // namespace gallery
