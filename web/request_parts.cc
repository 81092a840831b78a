/*
 * Takes request pieces apart and puts them together for libcurl. SplitUrl parses an address into
 * UrlPieces with libcurl's URL API. ComposeUrl rebuilds an address from scheme, host, port and an
 * encoded path, and checks that the host comes back out unchanged. HostCookieLines uses SplitUrl
 * to tie cookies to one host, SplitHeaderBlock and IsHeaderLine turn a header block into lines,
 * and ProxyFor and FetcherProxy pick one entry from a proxy list. No function keeps state between
 * calls.
 */
#include "web/request_parts.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/ascii_case.h"
#include "web/curl_url.h"

namespace gallery {

namespace {

// ASCII classes by hand: <cctype> follows the process locale, and in a single-byte one a byte
// above 0x7F can count as a letter.
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (platform::AsciiLower(c) >= 'a' && platform::AsciiLower(c) <= 'f');
}
bool IsAsciiAlnum(char c) {
  return IsAsciiDigit(c) || (platform::AsciiLower(c) >= 'a' && platform::AsciiLower(c) <= 'z');
}

}  // namespace

// Only the bytes and the 253-byte length are checked, not how the name is laid out: "[::1]" and
// "[1.2]" both pass, and "a b.example" fails on its space.
bool IsValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2)) {
      if (!IsAsciiHexDigit(c) && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (char c : host) {
    if (!IsAsciiAlnum(c) && c != '-' && c != '_' && c != '.') {
      return false;
    }
  }
  return true;
}

namespace {

bool Has(CURLU* u, CURLUPart part) {
  char* text = nullptr;
  const bool present = curl_url_get(u, part, &text, 0) == CURLUE_OK;
  curl_free(text);
  return present;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool MayNotStandInUrl(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
         c == '`' || c == '{' || c == '|' || c == '}';
}

// text with every byte `encode` picks written as %XX.
std::string PercentEncode(std::string_view text, bool (*encode)(unsigned char)) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Each byte that is picked becomes three: 0x0D gives '%', kHex[0] and kHex[13], which is "%0D".
  // Every other byte is copied as it is.
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (encode(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Trim(std::string_view text) {
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(text.substr(a, text.find_last_not_of(' ') - a + 1));
}

}  // namespace

bool SplitUrl(std::string_view url, UrlPieces* pieces, UrlSchemes schemes) {
  CurlUrl u(curl_url());
  const std::string text(url);
  unsigned flags = CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;
  if (schemes == UrlSchemes::kAny) flags |= CURLU_NON_SUPPORT_SCHEME;
  if (schemes == UrlSchemes::kHttpOrNone) flags |= CURLU_DEFAULT_SCHEME;
  // libcurl reads up to the first zero byte: what follows it must not vanish unseen.
  if (!u || text.find('\0') != std::string::npos ||
      curl_url_set(u.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) {
    return false;
  }
  UrlPieces out;
  out.scheme = UrlPart(u.get(), CURLUPART_SCHEME);
  // libcurl's own default scheme is https; an address that names none is read as http here.
  const bool named = platform::AsciiStartsWithIgnoringCase(text, out.scheme + ":");
  // Example: libcurl reports "pics.example/1.jpg" as https. The text does not begin with "https:",
  // so the scheme is set to http before the ports are read, and port becomes 80.
  if (!named && (curl_url_set(u.get(), CURLUPART_SCHEME, "http", 0) != CURLUE_OK)) return false;
  if (!named) out.scheme = "http";
  const bool http = out.scheme == "http" || out.scheme == "https";
  if (!http && schemes != UrlSchemes::kAny) return false;
  out.secure = out.scheme == "https";
  out.userInfo = Has(u.get(), CURLUPART_USER) || Has(u.get(), CURLUPART_PASSWORD);
  out.host = UrlPart(u.get(), CURLUPART_HOST);
  out.port = std::atoi(UrlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
  out.namedPort = std::atoi(UrlPart(u.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT).c_str());
  // libcurl reports "/" for a missing path; the fetchers' rule is an empty one.
  const std::size_t authority = named ? text.find("://") + 3 : 0;
  const std::size_t end = text.find_first_of("/?#", authority);
  out.path = end != std::string::npos && text[end] == '/' ? UrlPart(u.get(), CURLUPART_PATH) : "";
  if (Has(u.get(), CURLUPART_QUERY))
    out.extra.append("?").append(UrlPart(u.get(), CURLUPART_QUERY));
  if (Has(u.get(), CURLUPART_FRAGMENT))
    out.extra.append("#").append(UrlPart(u.get(), CURLUPART_FRAGMENT));
  // An http or https address must end with a positive port, but a scheme let in by kAny may keep
  // port 0. On failure pieces is left untouched.
  if (out.host.empty() || (http && out.port < 1)) return false;
  *pieces = std::move(out);
  return true;
}

std::string EncodeControlBytes(std::string_view text) { return PercentEncode(text, IsControl); }

bool ComposeUrl(bool secure, std::string_view host, int port, std::string_view objectName,
                std::string* url) {
  objectName = objectName.substr(0, objectName.find('#'));
  if (objectName.empty() || objectName.front() != '/') return false;
  std::string text = secure ? "https://" : "http://";
  text.append(host)
      .append(":")
      .append(std::to_string(port))
      .append(PercentEncode(objectName, MayNotStandInUrl));
  // Parsed whole, so that the path keeps its dot segments and the letter case of its escapes.
  CurlUrl u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK)
    return false;
  // The host must come out as it went in: nothing in it may have started another component.
  const std::string parsedHost = UrlPart(u.get(), CURLUPART_HOST);
  if (!platform::AsciiEqualsIgnoringCase(parsedHost, host)) {
    return false;
  }
  *url = UrlPart(u.get(), CURLUPART_URL);
  return !url->empty();
}

bool IsHeaderLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos && colon > 0;
}

std::vector<std::string> HostCookieLines(std::string_view url, std::string_view cookies) {
  UrlPieces parts;
  if (!SplitUrl(url, &parts)) return {};
  // A cookie line names an IPv6 host without its brackets.
  const std::string_view bracketed = parts.host;
  const std::string host(bracketed.size() > 2 && bracketed.front() == '['
                             ? bracketed.substr(1, bracketed.size() - 2)
                             : bracketed);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Pieces are split at ';' only. The '<=' reads the last piece once, even when it is empty, and
  // start then moves past the end.
  while (start <= cookies.size()) {
    std::size_t end = cookies.find(';', start);
    if (end == std::string_view::npos) end = cookies.size();
    const std::string piece = Trim(cookies.substr(start, end - start));
    start = end + 1;
    // A tab is below 0x20, so a piece holding one can never split the tab-separated line.
    if (piece.empty() || std::any_of(piece.begin(), piece.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        })) {
      continue;
    }
    // A piece with no '=' gives a cookie named by the whole piece with an empty value. "a=b=c"
    // gives name "a" and value "b=c".
    const std::size_t eq = piece.find('=');
    const std::string name = Trim(piece.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : Trim(piece.substr(eq + 1));
    // Netscape cookie-file fields: domain, subdomains, path, secure, expiry (0: session),
    // name, value.
    lines.push_back(host + "\tFALSE\t/\tFALSE\t0\t" + name + "\t" + value);
  }
  return lines;
}

std::vector<std::string> SplitHeaderBlock(std::string_view block) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // One last pass reads any text after the final "\r\n". A block that ends in "\r\n" yields an
  // empty line there, which is dropped.
  while (start <= block.size()) {
    std::size_t end = block.find("\r\n", start);
    if (end == std::string_view::npos) end = block.size();
    std::string line(block.substr(start, end - start));
    for (char& c : line) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

std::string ProxyFor(std::string_view proxyList, bool secure) {
  const std::string_view scheme = secure ? "https" : "http";
  std::string fallback;
  std::size_t start = 0;
  // The first bare entry becomes the fallback, and the first entry whose scheme matches exactly
  // wins at once. Example: "p:1;https=q:2" gives "q:2" for https and "p:1" for http. Empty entries
  // between runs of separators are skipped.
  while (start < proxyList.size()) {
    std::size_t end = proxyList.find_first_of("; ", start);
    if (end == std::string_view::npos) end = proxyList.size();
    const std::string_view entry = proxyList.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (fallback.empty()) fallback = std::string(entry);
    } else if (entry.substr(0, eq) == scheme) {
      return std::string(entry.substr(eq + 1));
    }
  }
  return fallback;
}

std::string FetcherProxy(std::string_view proxy, bool secure) {
  if (proxy.empty()) return {};
  // Example: "p:3128;https=q:2" with secure true gives "q:2". With false the list becomes
  // "http=p:3128;https=q:2", which gives "p:3128".
  return ProxyFor(secure ? std::string(proxy) : "http=" + std::string(proxy), secure);
}

}  // namespace gallery
