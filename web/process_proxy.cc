#include "web/process_proxy.h"

#include <mutex>

#include "web/curl_url.h"

namespace gallery {
namespace {

constexpr char kNotProxy[] =
    "is not a proxy address (http://, https://, socks4://, socks4a://, socks5:// or socks5h:// "
    "with a host and an optional port) nor none";

std::mutex& ProxyMutex() {
  static std::mutex mutex;
  return mutex;
}

ProcessProxy& Chosen() {
  static ProcessProxy proxy;
  return proxy;
}

bool ProxyScheme(const std::string& scheme) {
  for (const char* known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (scheme == known) return true;
  }
  return false;
}

}  // namespace

ProxyCheck CheckProxySetting(std::string_view value) {
  if (value == "none") return {{ProcessProxy::Mode::kDirect, ""}, ""};
  const std::string text(value);
  CurlUrl url(curl_url());
  // SOCKS schemes are not schemes libcurl fetches from, so its URL parser must be told to take
  // them; the scheme is checked below instead. No scheme is guessed: "proxy:3128" is refused.
  if (!url || text.empty() || text.find('\0') != std::string::npos ||
      curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return {{}, kNotProxy};
  }
  const std::string path = UrlPart(url.get(), CURLUPART_PATH);
  if (!ProxyScheme(UrlPart(url.get(), CURLUPART_SCHEME)) ||
      UrlPart(url.get(), CURLUPART_HOST).empty() || (!path.empty() && path != "/") ||
      !UrlPart(url.get(), CURLUPART_QUERY).empty() ||
      !UrlPart(url.get(), CURLUPART_FRAGMENT).empty()) {
    return {{}, kNotProxy};
  }
  return {{ProcessProxy::Mode::kAddress, text}, ""};
}

void SetProcessProxy(ProcessProxy proxy) {
  const std::lock_guard<std::mutex> lock(ProxyMutex());
  Chosen() = std::move(proxy);
}

ProcessProxy CurrentProcessProxy() {
  const std::lock_guard<std::mutex> lock(ProxyMutex());
  return Chosen();
}

bool ApplyProxy(CURL* easy, const std::string& requestProxy) {
  const auto set = [easy](const std::string& proxy) {
    // An empty exception list: the chosen proxy (or none, for "") holds for every host, and
    // libcurl reads no variable of the environment.
    return curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_NOPROXY, "") == CURLE_OK;
  };
  if (!requestProxy.empty()) return set(requestProxy);
  const ProcessProxy chosen = CurrentProcessProxy();
  switch (chosen.mode) {
    case ProcessProxy::Mode::kEnvironment:
      return true;  // libcurl reads the variables when neither option is set
    case ProcessProxy::Mode::kDirect:
      return set("");
    case ProcessProxy::Mode::kAddress:
      return set(chosen.address);
  }
  return false;
}

}  // namespace gallery
