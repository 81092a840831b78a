#include "app/site_roots.h"

#include <curl/curl.h>

#include <memory>

#include "text/ascii_case.h"
#include "web/curl_url.h"

namespace gallery {
namespace {

bool Has(CURLU* url, CURLUPart part) { return !UrlPart(url, part).empty(); }

// "scheme://host[:port]" with a default port left out, or the reason the address is refused.
RootCheck SchemeAndHost(std::string_view address) {
  const std::string text(address);
  CurlUrl url(curl_url());
  // No scheme guessing: "gallery.example" alone is refused rather than taken as http.
  if (!url || text.empty() || text.find('\0') != std::string::npos ||
      curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return {"", "is not an http or https address"};
  }
  const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return {"", "is not an http or https address"};
  const std::string path = UrlPart(url.get(), CURLUPART_PATH);
  if (Has(url.get(), CURLUPART_USER) || Has(url.get(), CURLUPART_PASSWORD) ||
      Has(url.get(), CURLUPART_QUERY) || Has(url.get(), CURLUPART_FRAGMENT) ||
      (!path.empty() && path != "/")) {
    return {"", "must be only a scheme and a host, with an optional port (no path, query or user)"};
  }
  // Host names are case-insensitive, but picture addresses are matched against the picture root
  // as text; lower case on both sides keeps them comparable.
  const std::string host = UrlPart(url.get(), CURLUPART_HOST);
  std::string root = scheme + "://" + AsciiLowerCase(host);
  const std::string port = UrlPart(url.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  if (!port.empty()) root += ":" + port;
  return {root, ""};
}

}  // namespace

RootCheck NormaliseSiteRoot(std::string_view address) { return SchemeAndHost(address); }

RootCheck NormalisePictureRoot(std::string_view address) {
  RootCheck check = SchemeAndHost(address);
  if (check.error.empty()) check.value += "/";
  return check;
}

}  // namespace gallery
