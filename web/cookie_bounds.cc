#include "web/cookie_bounds.h"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <unordered_set>

#include "platform/ascii_case.h"
#include "web/curl_share.h"

namespace gallery {
namespace {

// One text per cookie, equal for two ids exactly when the jar sees one cookie (fields hold no
// TAB: the jar refuses such cookies).
std::string Key(const CookieId& id) {
  return id.domain + (id.tailmatch ? "\t1\t" : "\t0\t") + id.path + "\t" + id.name;
}

}  // namespace

CookieLedger::CookieLedger(std::size_t perDomain, std::size_t total)
    : perDomain_(std::max<std::size_t>(perDomain, 1)), total_(std::max<std::size_t>(total, 1)) {}

std::vector<CookieId> CookieLedger::Record(const std::vector<SetCookieEffect>& effects) {
  std::vector<CookieId> dropped;
  for (const SetCookieEffect& effect : effects) {
    const std::string key = Key(effect.id);
    Forget(key);
    if (effect.removes) continue;
    const std::uint64_t age = nextAge_++;
    byAge_.emplace(age, effect.id);
    ageOf_.emplace(key, age);
    domainAges_[effect.id.domain].insert(age);
    while (domainAges_[effect.id.domain].size() > perDomain_) {
      Drop(*domainAges_[effect.id.domain].begin(), &dropped);
    }
    while (byAge_.size() > total_) Drop(byAge_.begin()->first, &dropped);
  }
  // A cookie a later line of the same response set again stays; each other goes once.
  std::unordered_set<std::string> named;
  std::erase_if(dropped, [&](const CookieId& id) {
    const std::string key = Key(id);
    return ageOf_.count(key) > 0 || !named.insert(key).second;
  });
  return dropped;
}

void CookieLedger::Forget(const std::string& key) {
  const auto found = ageOf_.find(key);
  if (found == ageOf_.end()) return;
  const auto entry = byAge_.find(found->second);
  const auto domain = domainAges_.find(entry->second.domain);
  domain->second.erase(found->second);
  if (domain->second.empty()) domainAges_.erase(domain);
  byAge_.erase(entry);
  ageOf_.erase(found);
}

void CookieLedger::Drop(std::uint64_t age, std::vector<CookieId>* dropped) {
  const CookieId id = byAge_.find(age)->second;  // every age handed in is a noted one
  dropped->push_back(id);
  Forget(Key(id));
}

namespace {

// The ledger of the process's store, and a handle on the store for taking cookies out. Created
// once and never destroyed, like the share itself.
struct SharedBounds {
  std::mutex lock;
  CookieLedger ledger{kMaxCookiesPerDomain, kMaxCookies};
  CURL* easy = nullptr;  // attached to the share; never transfers, only edits the cookie list
};

SharedBounds& TheBounds() {
  static SharedBounds* const bounds = [] {
    auto* b = new SharedBounds();
    CURLSH* share = ProcessCurlShare();
    b->easy = share ? curl_easy_init() : nullptr;
    if (b->easy && curl_easy_setopt(b->easy, CURLOPT_SHARE, share) != CURLE_OK) {
      curl_easy_cleanup(b->easy);
      b->easy = nullptr;
    }
    return b;
  }();
  return *bounds;
}

// What the Set-Cookie lines of headerBlocks did to the jar, in order.
std::vector<SetCookieEffect> JarEffects(std::string_view url, std::string_view headerBlocks) {
  std::vector<SetCookieEffect> effects;
  const std::time_t now = std::time(nullptr);
  for (const ResponseCookies& response : CookiesByResponse(url, headerBlocks)) {
    CookieOrigin origin;
    if (response.values.empty() || !CookieOriginOf(response.url, &origin)) continue;
    std::size_t taken = 0;
    for (const std::string& value : response.values) {
      if (taken == kMaxJarCookiesPerResponse) break;
      if (const auto effect = ReadSetCookie(origin, value, now)) {
        effects.push_back(*effect);
        ++taken;
      }
    }
  }
  return effects;
}

}  // namespace

void BoundSharedCookies(std::string_view url, std::string_view headerBlocks) {
  // Most responses set no cookie: they cost no parsing.
  constexpr std::string_view kSetCookie = "set-cookie:";
  const auto found = std::search(
      headerBlocks.begin(), headerBlocks.end(), kSetCookie.begin(), kSetCookie.end(),
      [](char a, char b) { return platform::AsciiLower(a) == b; });
  if (found == headerBlocks.end()) return;
  const std::vector<SetCookieEffect> effects = JarEffects(url, headerBlocks);
  if (effects.empty()) return;
  SharedBounds& bounds = TheBounds();
  std::lock_guard<std::mutex> hold(bounds.lock);
  // Without a handle nothing could be taken out: noting cookies would serve nothing.
  if (!bounds.easy) return;
  for (const CookieId& id : bounds.ledger.Record(effects)) {
    // A refused line leaves one cookie too many in the store; there is nothing better to do.
    (void)curl_easy_setopt(bounds.easy, CURLOPT_COOKIELIST, RemovalLine(id).c_str());
  }
}

}  // namespace gallery
