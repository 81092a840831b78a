#pragma once

// The proxy every transfer of the process uses unless its request names one of its own: the
// user's choice (a proxy address, or none), made once at start-up before any transfer, or by
// default the proxy variables of the environment, read by libcurl as curl reads them
// (http_proxy, https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY, and no_proxy or NO_PROXY for
// the hosts to reach directly; for http, libcurl reads only the lower-case http_proxy).

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

namespace gallery {

struct ProcessProxy {
  enum class Mode {
    kEnvironment,  // whatever the proxy variables say
    kDirect,       // no proxy, whatever the variables say
    kAddress,      // always `address`; the variables, no_proxy included, are not read
  };
  Mode mode = Mode::kEnvironment;
  std::string address;  // "http://proxy.example:3128" for kAddress

  bool operator==(const ProcessProxy&) const = default;
};

// "none" is kDirect; an address is kAddress when it has a scheme libcurl speaks to proxies
// (http, https, socks4, socks4a, socks5, socks5h), a host, an optional port and user, and no
// path beyond "/", query or fragment. CheckProxySetting("http://127.0.0.1:3128") is
// {kAddress, "http://127.0.0.1:3128"}; CheckProxySetting("proxy:3128") is nullopt: no scheme is
// guessed.
[[nodiscard]] std::optional<ProcessProxy> CheckProxySetting(std::string_view value);

// Makes `proxy` the process's choice. Call at start-up before any transfer starts (tests may call
// it between transfers); reading and setting are safe from any thread.
void SetProcessProxy(ProcessProxy proxy);
[[nodiscard]] ProcessProxy CurrentProcessProxy();

// The proxy a transfer of url goes through when its request names none of its own, as the window
// may show it: scheme, host and port, never a user name or password. Empty when it goes straight
// to the site. The variables are read as libcurl reads them, no_proxy's host names and domains
// included (its address ranges are not). With http_proxy=http://ann:pw@p.example:3128,
// ShownProxyFor("http://gallery.example/") is "http://p.example:3128".
[[nodiscard]] std::string ShownProxyFor(std::string_view url);

// Sets the proxy options of a new easy handle for a request whose own proxy is `requestProxy`
// ("host:port", or "" for none): a request's own proxy is used for every host, the environment
// never consulted; otherwise the process's choice applies. For kEnvironment nothing is set, so
// libcurl reads the variables itself. False when libcurl refuses an option.
// ApplyProxy(easy, "127.0.0.1:3128") sends every request of `easy` through 127.0.0.1:3128.
[[nodiscard]] bool ApplyProxy(CURL* easy, const std::string& requestProxy);

}  // namespace gallery
