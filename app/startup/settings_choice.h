#pragma once

// The settings besides the site that the command line and the configuration file choose: the
// proxy, and how the album engine fetches (ahead or not, how many connections to one host). Like
// the site's roots, every value given is checked, and a bad one is named with its source.

#include <optional>
#include <string>

#include "app/startup/config_file.h"
#include "web/process_proxy.h"

namespace gallery {

inline constexpr bool kDefaultPrefetch = true;
inline constexpr int kDefaultConnectionsPerHost = 6;  // what browsers open per host
inline constexpr int kMaxConnectionsPerHost = 8;
// requests-per-second takes a number from the first to the second (one request every 100 s to a
// thousand a second); without the key there is no limit.
inline constexpr double kMinRequestsPerSecond = 0.01;
inline constexpr double kMaxRequestsPerSecond = 1000;
// The disk cache's bound in megabytes without cache-size, and the largest cache-size taken.
inline constexpr int kDefaultCacheMegabytes = 512;
inline constexpr int kMaxCacheMegabytes = 1 << 20;

// The proxy chosen, or the one-line reason none can be.
struct ProxyChoice {
  ProcessProxy proxy;
  std::string error;
};

// --proxy wins over the file's proxy key; without either, the environment's variables decide.
// ChooseProxy("none", file with proxy = http://p:3128) is {kDirect, ""}; a bad value in the file
// is refused even when the flag is given: "PATH:4: proxy \"p:3128\" is not a proxy address …".
[[nodiscard]] ProxyChoice ChooseProxy(const std::optional<std::string>& flag,
                                      const ConfigFile& file);

// The album engine's settings from the file, or the defaults.
struct AlbumFetchChoice {
  bool prefetch = kDefaultPrefetch;
  int connectionsPerHost = kDefaultConnectionsPerHost;
  double requestsPerSecond = 0;                 // 0: no limit
  int cacheMegabytes = kDefaultCacheMegabytes;  // 0: no disk cache
  bool startLast = false;                       // reopen the album last shown
  std::string error;                            // "PATH:LINE: prefetch \"maybe\" must be yes or no"
};

// "prefetch = yes|no", "connections-per-host = 1…8" (digits only), "requests-per-second = N"
// (a decimal number, 0.01 ≤ N ≤ 1000, "0.5" for one every two seconds), "cache-size = MEGABYTES"
// (digits, 0 … kMaxCacheMegabytes) and "start = first|last". A file with
// "connections-per-host = 2" gives {true, 2, 0, 512, false, ""}.
[[nodiscard]] AlbumFetchChoice ChooseAlbumFetch(const ConfigFile& file);

}  // namespace gallery
