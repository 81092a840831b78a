#include "app/startup/site_roots.h"

#include <string>

#include "app/startup/start_words.h"
#include "platform/ascii_case.h"
#include "web/request_parts.h"

namespace gallery {
namespace {

// "scheme://host[:port]" with a default port left out, or the reason the address is refused.
RootCheck SchemeAndHost(std::string_view address) {
  UrlPieces url;
  // No scheme guessing: "gallery.example" alone is refused rather than taken as http.
  if (!SplitUrl(address, &url))
    return {"", gallery::StartWords::Tr("is not an http or https address")};
  if (url.userInfo || !url.extra.empty() || (!url.path.empty() && url.path != "/")) {
    return {"", gallery::StartWords::Tr(
                    "must be only a scheme and a host, with an optional port (no path, "
                    "query or user)")};
  }
  // Host names are case-insensitive, but picture addresses are matched against the picture root
  // as text; lower case on both sides keeps them comparable.
  std::string root = url.scheme + "://" + platform::AsciiLowerCase(url.host);
  if (url.namedPort != 0) root.append(":").append(std::to_string(url.namedPort));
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
