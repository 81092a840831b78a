#pragma once

// The baselines the fetchers are measured against: GETs with bare libcurl, bodies collected into
// strings, no proxy; certificates checked against caFile when one is given.

#include <curl/curl.h>

#include <string>
#include <vector>

namespace gallery::bench {

inline std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

inline void SetUpBareGet(CURL* easy, const std::string& url, std::string* body,
                         const std::string& caFile) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
}

// One GET with a new easy handle, so on a new connection.
inline std::string BareCurlGet(const std::string& url, const std::string& caFile = "") {
  std::string body;
  CURL* easy = curl_easy_init();
  SetUpBareGet(easy, url, &body, caFile);
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return body;
}

// The GETs one after the other on one easy handle, so on one connection; the bodies' total size.
inline std::size_t BareCurlGetAll(const std::vector<std::string>& urls,
                                  const std::string& caFile = "") {
  std::size_t total = 0;
  CURL* easy = curl_easy_init();
  for (const std::string& url : urls) {
    std::string body;
    SetUpBareGet(easy, url, &body, caFile);
    curl_easy_perform(easy);
    total += body.size();
  }
  curl_easy_cleanup(easy);
  return total;
}

// One multi handle that keeps its connections between calls: GETs all at once, over HTTP/2 on
// one connection where an https server offers it, over HTTP/1.1 on plain http (as the engine
// asks, web/curl_transfer.cc); returns the bodies' total size. With maxHostConnections above 0
// no more connections than that go to one host, and as many stay open between calls.
class BareCurlMulti {
 public:
  explicit BareCurlMulti(long maxHostConnections = 0) {
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    if (maxHostConnections > 0) {
      curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, maxHostConnections);
      // libcurl's default cache holds four connections per transfer added: after a call with
      // only the page it would close some of the idle ones the pictures opened.
      curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, maxHostConnections);
    }
  }
  ~BareCurlMulti() { curl_multi_cleanup(multi_); }
  BareCurlMulti(const BareCurlMulti&) = delete;
  BareCurlMulti& operator=(const BareCurlMulti&) = delete;

  std::size_t GetAll(const std::vector<std::string>& urls, const std::string& caFile) {
    std::vector<std::string> bodies(urls.size());
    std::vector<CURL*> easies;
    for (std::size_t i = 0; i < urls.size(); ++i) {
      CURL* easy = curl_easy_init();
      SetUpBareGet(easy, urls[i], &bodies[i], caFile);
      // Waiting to multiplex on plain HTTP/1.1 would only hold requests back from the free
      // connections.
      const bool secure = urls[i].rfind("https://", 0) == 0;
      curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                       static_cast<long>(secure ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1));
      curl_easy_setopt(easy, CURLOPT_PIPEWAIT, secure ? 1L : 0L);
      curl_multi_add_handle(multi_, easy);
      easies.push_back(easy);
    }
    for (int running = 1; running > 0;) {
      curl_multi_perform(multi_, &running);
      if (running > 0) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    std::size_t total = 0;
    for (std::size_t i = 0; i < easies.size(); ++i) {
      curl_multi_remove_handle(multi_, easies[i]);
      curl_easy_cleanup(easies[i]);
      total += bodies[i].size();
    }
    return total;
  }

 private:
  CURLM* multi_ = curl_multi_init();
};

}  // namespace gallery::bench
