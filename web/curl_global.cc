#include "web/curl_global.h"

#include <mutex>

namespace gallery {
namespace {

// libcurl asks the share's owner to lock each kind of shared data around every use.
std::mutex shareLocks[CURL_LOCK_DATA_LAST];

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) { shareLocks[data].lock(); }
void UnlockShare(CURL*, curl_lock_data data, void*) { shareLocks[data].unlock(); }

}  // namespace

CURLSH* SharedCookieStore() {
  static CURLSH* const share = [] {
    CURLSH* s = curl_share_init();
    if (s) {
      curl_share_setopt(s, CURLSHOPT_LOCKFUNC, LockShare);
      curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, UnlockShare);
      curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    return s;
  }();
  return share;
}

}  // namespace gallery
