#include "web/process_proxy.h"

#include <mutex>

#include "web/request_parts.h"

namespace gallery {
namespace {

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

std::optional<ProcessProxy> CheckProxySetting(std::string_view value) {
  if (value == "none") return ProcessProxy{ProcessProxy::Mode::kDirect, ""};
  // SOCKS schemes are not schemes libcurl fetches from, so any scheme is taken apart and the
  // scheme checked here. No scheme is guessed: "proxy:3128" is refused.
  UrlPieces url;
  if (!SplitUrl(value, &url, UrlSchemes::kAny) || !ProxyScheme(url.scheme) ||
      (!url.path.empty() && url.path != "/") || !url.extra.empty()) {
    return std::nullopt;
  }
  return ProcessProxy{ProcessProxy::Mode::kAddress, std::string(value)};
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
