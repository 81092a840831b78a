#include "web/curl_share.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "web/curl_url.h"

namespace gallery {
namespace {

// Everything here is created once and never destroyed: a worker may still be inside a transfer
// when the process ends, and libcurl must find the share and its locks intact until then.
struct Shared {
  // libcurl asks the share's owner to lock each kind of shared data around every use; one lock
  // per kind lets a DNS look-up and a TLS session search run at once.
  std::mutex locks[CURL_LOCK_DATA_LAST];
  CURLSH* share = nullptr;

  std::mutex poolLock;
  // Idle multi handles with the origin each last served, the most recently returned last.
  std::vector<std::pair<CURLM*, std::string>> idle;

  std::mutex caLock;
  std::string caFile;
};

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* shared) {
  static_cast<Shared*>(shared)->locks[data].lock();
}
void Unlock(CURL*, curl_lock_data data, void* shared) {
  static_cast<Shared*>(shared)->locks[data].unlock();
}

Shared& TheShared() {
  static Shared* const shared = [] {
    auto* s = new Shared();
    s->share = curl_share_init();
    if (s->share) {
      curl_share_setopt(s->share, CURLSHOPT_USERDATA, s);
      curl_share_setopt(s->share, CURLSHOPT_LOCKFUNC, Lock);
      curl_share_setopt(s->share, CURLSHOPT_UNLOCKFUNC, Unlock);
      curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    return s;
  }();
  return *shared;
}

CURLM* NewMulti() {
  CURLM* multi = curl_multi_init();
  if (multi) curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxConnectionsPerMulti);
  return multi;
}

}  // namespace

void InitCurlShare() { (void)TheShared(); }

CURLSH* ProcessCurlShare() { return TheShared().share; }

PooledMulti::PooledMulti(const std::string& origin) : origin_(origin) {
  Shared& s = TheShared();
  {
    std::lock_guard<std::mutex> lock(s.poolLock);
    if (!s.idle.empty()) {
      auto same = std::find_if(s.idle.rbegin(), s.idle.rend(),
                               [&](const auto& entry) { return entry.second == origin; });
      const auto chosen = same != s.idle.rend() ? std::prev(same.base()) : s.idle.end() - 1;
      multi_ = chosen->first;
      s.idle.erase(chosen);
    }
  }
  if (!multi_) multi_ = NewMulti();
}

PooledMulti::PooledMulti(PooledMulti&& other) noexcept
    : multi_(std::exchange(other.multi_, nullptr)), origin_(std::move(other.origin_)) {}

PooledMulti::~PooledMulti() {
  if (!multi_) return;
  Shared& s = TheShared();
  CURLM* surplus = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.poolLock);
    s.idle.emplace_back(multi_, std::move(origin_));
    if (static_cast<int>(s.idle.size()) > kMaxIdleMultis) {
      surplus = s.idle.front().first;  // the one unused longest
      s.idle.erase(s.idle.begin());
    }
  }
  // Closing connections may wait on the network (a TLS close notice): outside the lock.
  if (surplus) curl_multi_cleanup(surplus);
}

std::string OriginOf(const std::string& url) {
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "";
  const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
  const std::string host = UrlPart(parsed.get(), CURLUPART_HOST);
  const std::string port = UrlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme.empty() || host.empty() || port.empty()) return "";
  return scheme + "://" + host + ":" + port;
}

void SetCaFileForTesting(const std::string& path) {
  Shared& s = TheShared();
  std::lock_guard<std::mutex> lock(s.caLock);
  s.caFile = path;
}

std::string CaFileForTesting() {
  Shared& s = TheShared();
  std::lock_guard<std::mutex> lock(s.caLock);
  return s.caFile;
}

}  // namespace gallery
