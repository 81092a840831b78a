#include "web/process_proxy.h"

#include <cstdlib>
#include <initializer_list>
#include <mutex>

#include "platform/ascii_case.h"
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

std::string FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (const char* value = std::getenv(name); value && *value) return value;
  }
  return "";
}

// The variable libcurl takes for the scheme: lower-case http_proxy only (a CGI script's
// HTTP_PROXY comes from a request header), then all_proxy.
std::string EnvironmentProxy(const UrlPieces& url) {
  std::string proxy =
      url.secure ? FirstSet({"https_proxy", "HTTPS_PROXY"}) : FirstSet({"http_proxy"});
  return proxy.empty() ? FirstSet({"all_proxy", "ALL_PROXY"}) : proxy;
}

// Whether no_proxy sends host straight to the site: "*", or a name that is the host or a domain
// the host lies in, with or without a leading dot.
bool Spared(std::string host) {
  if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
  host = platform::AsciiLowerCase(host);
  const std::string list = FirstSet({"no_proxy", "NO_PROXY"});
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    start = end + 1;
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name == "*") return true;
    if (!name.empty() && name.front() == '.') name.erase(0, 1);
    name = platform::AsciiLowerCase(name);
    if (name.empty()) continue;
    if (host == name || (host.size() > name.size() && host.ends_with(name) &&
                         host[host.size() - name.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

// A proxy address without what it may hold of a user's credentials; libcurl reads one without
// a scheme as http.
std::string Shown(const std::string& proxy) {
  UrlPieces pieces;
  if (!SplitUrl(proxy, &pieces, UrlSchemes::kAny) &&
      !SplitUrl("http://" + proxy, &pieces, UrlSchemes::kAny)) {
    return proxy.substr(proxy.rfind('@') + 1);
  }
  std::string shown = pieces.scheme + "://" + pieces.host;
  if (pieces.namedPort != 0) shown.append(":").append(std::to_string(pieces.namedPort));
  return shown;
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

std::string ShownProxyFor(std::string_view url) {
  const ProcessProxy chosen = CurrentProcessProxy();
  switch (chosen.mode) {
    case ProcessProxy::Mode::kDirect:
      return "";
    case ProcessProxy::Mode::kAddress:
      return Shown(chosen.address);
    case ProcessProxy::Mode::kEnvironment:
      break;
  }
  UrlPieces pieces;
  if (!SplitUrl(url, &pieces, UrlSchemes::kHttpOrNone)) return "";
  const std::string proxy = EnvironmentProxy(pieces);
  return proxy.empty() || Spared(pieces.host) ? "" : Shown(proxy);
}

}  // namespace gallery
