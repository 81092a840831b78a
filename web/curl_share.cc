#include "web/curl_share.h"

#include <mutex>

namespace gallery {
namespace {

// Everything here is created once and never destroyed: a worker may still be inside a transfer
// when the process ends, and libcurl must find the share and its locks intact until then.
struct Shared {
  // libcurl asks the share's owner to lock each kind of shared data around every use; one lock
  // per kind lets a DNS look-up and a TLS session search run at once.
  std::mutex locks[CURL_LOCK_DATA_LAST];
  CURLSH* share = nullptr;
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

}  // namespace

void InitCurlShare() { (void)TheShared(); }

CURLSH* ProcessCurlShare() { return TheShared().share; }

}  // namespace gallery
