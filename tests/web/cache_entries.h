#pragma once

// Entries the disk cache tests store, shared with the writer program those tests start.

#include <string>
#include <vector>

#include "web/disk_cache.h"

namespace gallery::testing {

inline const std::vector<std::string> kCacheLines = {"Accept: */*", "Accept-Language: zh-cn"};
inline constexpr char kCacheAgent[] = "gallery-test";

// A body that tells which address and which writer it belongs to, of the size asked for.
inline std::string BodyFor(const std::string& url, int writer, std::size_t size) {
  std::string body = url;
  body.append(1, '#').append(std::to_string(writer)).append(1, '#');
  while (body.size() < size) body += static_cast<char>('a' + body.size() % 26);
  body.resize(size);
  return body;
}

// The size of address i's body: small ones kept in rows, larger ones in files.
inline std::size_t WriterBodySize(int i) {
  return i % 2 ? 2000 : kInlineBodyBytes + 3000 * static_cast<std::size_t>(i);
}

inline std::string WriterUrl(int i) { return "http://a/" + std::to_string(i); }

inline CachedResponse Response(std::string body,
                               std::vector<HeaderField> fields = {{"Content-Type", "image/jpeg"},
                                                                  {"ETag", "\"e\""}}) {
  CachedResponse response;
  response.fields = std::move(fields);
  response.requestTime = 1000;
  response.responseTime = 1001;
  response.body = std::move(body);
  return response;
}

}  // namespace gallery::testing
