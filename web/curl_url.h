#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace gallery {

// Owns a libcurl URL handle; curl_url() handles are released with curl_url_cleanup().
struct CurlUrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// The text of one part of `url`, or "" when it is absent. Example:
// UrlPart(u, CURLUPART_PORT, CURLU_DEFAULT_PORT) is "443" for "https://h/".
[[nodiscard]] inline std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string value(text);
  curl_free(text);  // strings from curl_url_get() are freed with curl_free()
  return value;
}

}  // namespace gallery
