#include "web/address_prefix.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "web/curl_url.h"

namespace gallery {

bool BeginsWithRoot(std::string_view address, std::string_view root) {
  if (root.empty() || !address.starts_with(root)) return false;
  return root.back() == '/' || address.size() == root.size() ||
         std::string_view("/?#").find(address[root.size()]) != std::string_view::npos;
}

std::string RedirectTarget(std::string_view from, std::string_view location) {
  CurlUrl url(curl_url());
  // The flags libcurl itself resolves a followed Location with (this program sets
  // CURLOPT_PATH_AS_IS), so that the address judged is the one it would ask.
  const unsigned flags = CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS;
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(from).c_str(), flags) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(location).c_str(), flags) != CURLUE_OK) {
    return "";
  }
  // Host names compare without letter case; the roots are written in lower case.
  const std::string host = platform::AsciiLowerCase(UrlPart(url.get(), CURLUPART_HOST));
  if (host.empty() || curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) {
    return "";
  }
  return UrlPart(url.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

bool RedirectAllowed(std::string_view from, std::string_view location,
                     const std::vector<std::string>& prefixes) {
  if (prefixes.empty()) return true;
  const std::string target = RedirectTarget(from, location);
  return !target.empty() &&
         std::any_of(prefixes.begin(), prefixes.end(), [&target](const std::string& prefix) {
           return BeginsWithRoot(target, prefix);
         });
}

}  // namespace gallery
