#pragma once

// Bounds on the process's shared cookie store (web/curl_share.h), as browsers bound theirs: so
// many cookies per domain and so many in all, the oldest dropped first. libcurl's jar has no
// bound of its own, and its work on every request grows with what it holds: a picture server
// that sets new cookies on every picture would slow each later request down without end.
//
// The store is never read back to find out what it holds (that would cost a walk of the whole
// jar per request). Instead every response's Set-Cookie lines are noted as they come, in order
// (web/cookie_jar_rules.h says how the jar reads them), and the cookies past a bound are taken
// out through libcurl's cookie list.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "web/cookie_jar_rules.h"

namespace gallery {

// Cookies kept for one domain. Browsers keep 150 to 180 (Chrome drops the oldest 30 once a domain
// passes 180). libcurl sends at most 150 cookies in one request (MAX_COOKIE_SEND_AMOUNT), and
// picks the ones it has held longest: a domain with more than 150 would go on being sent its
// oldest cookies and never its newest.
inline constexpr std::size_t kMaxCookiesPerDomain = 150;
// Cookies kept in all: Chrome's figure, ample for the few sites the program visits. libcurl walks
// every cookie filed under the request host's hash for each cookie it sets or is asked to drop
// (numeric hosts all share one hash, and so do the subdomains of one domain), and the whole jar
// once per dropped cookie. Measured here on loopback, with 30 new cookies per response: about
// 0.5 ms a request for one host at its bound, 1.5 to 2 ms with the store full across hashes, and
// about 5 ms with the store full under one hash.
inline constexpr std::size_t kMaxCookies = 3300;

// The cookies a jar holds, as told by the Set-Cookie lines it took in, in the order they came.
// Not thread-safe: its owner locks.
class CookieLedger {
 public:
  // A bound below 1 counts as 1.
  CookieLedger(std::size_t perDomain, std::size_t total);

  // Notes the effects of one response's Set-Cookie lines, in order, and returns the cookies the
  // jar must now drop to stay within the bounds: the oldest of a domain past perDomain, and the
  // oldest of all past total. A cookie set again (same CookieId) counts once, as the newest; one
  // a line removes is forgotten. With bounds 2 and 10, recording sets of a, b, c for one domain
  // returns {a}.
  std::vector<CookieId> Record(const std::vector<SetCookieEffect>& effects);

  // The cookies noted and not dropped.
  [[nodiscard]] std::size_t size() const { return byAge_.size(); }

 private:
  void Forget(const std::string& key);
  void Drop(std::uint64_t age, std::vector<CookieId>* dropped);

  std::size_t perDomain_;
  std::size_t total_;
  std::uint64_t nextAge_ = 0;
  std::map<std::uint64_t, CookieId> byAge_;                              // oldest first
  std::unordered_map<std::string, std::uint64_t> ageOf_;                 // by Key(id)
  std::unordered_map<std::string, std::set<std::uint64_t>> domainAges_;  // by id.domain
};

// Call when a transfer on the shared store (TransferRequest::sharedCookieStore) has ended, on any
// thread: url is the address it asked for, headerBlocks every header block it received, oldest
// first (web/cookie_jar_rules.h, CookiesByResponse), the last one possibly cut short. The cookies
// they set count toward the bounds, and the store drops those past them before this returns.
// BoundSharedCookies("http://pics.example/1.jpg", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n")
// notes one cookie of pics.example.
void BoundSharedCookies(std::string_view url, std::string_view headerBlocks);

}  // namespace gallery
