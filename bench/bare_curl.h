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
// one connection where the server offers it; returns the bodies' total size.
class BareCurlMulti {
 public:
  BareCurlMulti() { curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX); }
  ~BareCurlMulti() { curl_multi_cleanup(multi_); }
  BareCurlMulti(const BareCurlMulti&) = delete;
  BareCurlMulti& operator=(const BareCurlMulti&) = delete;

  std::size_t GetAll(const std::vector<std::string>& urls, const std::string& caFile) {
    std::vector<std::string> bodies(urls.size());
    std::vector<CURL*> easies;
    for (std::size_t i = 0; i < urls.size(); ++i) {
      CURL* easy = curl_easy_init();
      SetUpBareGet(easy, urls[i], &bodies[i], caFile);
      curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
      curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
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
