#pragma once

// What libcurl transfers share across the process: one share object for cookies, DNS answers and
// TLS sessions, and a pool of idle multi handles whose caches keep connections open between
// calls. Every request is still built anew on its own easy handle; only a connection (and the
// DNS answer and TLS session behind it) may be one an earlier call left.
//
// Connections are pooled in multi handles rather than in the share object: libcurl documents its
// shared connection cache (CURL_LOCK_DATA_CONNECT) as unsupported between threads that transfer
// at the same time, whatever the locks, and the start-up worker and the window thread do. A multi
// handle is lent to one transfer at a time, so its connections are only ever used by one thread
// at a time, and a transfer nested inside another on the same thread gets a handle of its own.
//
// Limits: at most kMaxIdleMultis idle multi handles (and one more for each transfer running),
// each keeping at most kMaxConnectionsPerMulti connections, so at most kMaxIdleMultis idle
// connections to any one host and kMaxIdleMultis × kMaxConnectionsPerMulti in all; a connection
// idle for longer than kMaxIdleSeconds is closed instead of reused. A pooled connection the server
// has closed is noticed by libcurl before reuse, and a request that meets a dead reused connection
// before any response byte arrived is sent again by libcurl on a new connection.

#include <curl/curl.h>

#include <string>

namespace gallery {

inline constexpr int kMaxIdleMultis = 4;
inline constexpr long kMaxConnectionsPerMulti = 4;
inline constexpr long kMaxIdleSeconds = 30;

// Creates the process's share object and pool; call once from main, after libcurl's global
// set-up (CurlGlobal) and before any thread starts. Later calls do nothing; the first transfer
// creates them too if main did not.
void InitCurlShare();

// The process's share object (cookies, DNS, TLS sessions), with one lock per kind of data. It is
// never destroyed. A transfer's cookie engine stays off unless the transfer turns it on, so the
// cookies in it reach only transfers that ask for them.
[[nodiscard]] CURLSH* ProcessCurlShare();

// A multi handle lent from the pool for one transfer, given back when this object goes; the
// easy handle must have left it by then. Move-only.
class PooledMulti {
 public:
  // Lends an idle handle, preferring the one that last served origin ("scheme://host:port"),
  // else the most recently returned one, else a new one. get() is null when none could be made.
  explicit PooledMulti(const std::string& origin);
  ~PooledMulti();
  PooledMulti(PooledMulti&& other) noexcept;
  PooledMulti& operator=(PooledMulti&&) = delete;
  PooledMulti(const PooledMulti&) = delete;
  PooledMulti& operator=(const PooledMulti&) = delete;

  [[nodiscard]] CURLM* get() const { return multi_; }

 private:
  CURLM* multi_ = nullptr;
  std::string origin_;
};

// "scheme://host:port" of url (the scheme's port when none is written), or "" when url does not
// parse; libcurl's URL parser decides.
[[nodiscard]] std::string OriginOf(const std::string& url);

// Makes every later transfer trust the certificate authorities in the PEM file at path, in place
// of the system's bundle file; an empty path goes back to the system's. Tests and benchmarks
// only, whose servers carry certificates of a test authority; a service's own CA file wins.
void SetCaFileForTesting(const std::string& path);
// The file SetCaFileForTesting named, or "".
[[nodiscard]] std::string CaFileForTesting();

}  // namespace gallery
