#pragma once

// HTTP caching as a browser's private cache applies it (RFC 9111), as values: whether a response
// may be kept, how long it stays fresh, how old it is, what a revalidation asks, and what a 304
// answer changes. No storage here (web/disk_cache.h keeps the responses).
//
// Times are whole seconds since 1970 (UTC), as HTTP dates carry them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/transfer_result.h"

namespace gallery {

// A heuristic freshness (a tenth of the time since Last-Modified) is capped at this.
inline constexpr std::int64_t kMaxHeuristicFreshness = 24 * 3600;

// What a response's header fields say about keeping it.
struct CacheRules {
  bool noStore = false;                 // never kept
  bool noCache = false;                 // kept, but asked about before every use
  std::optional<std::int64_t> maxAge;   // Cache-Control max-age, seconds
  std::optional<std::int64_t> expires;  // Expires, as a time; a date that cannot be read is past
  std::optional<std::int64_t> date;     // Date
  std::optional<std::int64_t> lastModified;
  std::int64_t age = 0;           // Age, seconds
  std::vector<std::string> vary;  // the request header names in Vary, lower case; "*" for *
};

// Reads the caching fields of a response; later fields of the same name add to or replace
// earlier ones as HTTP combines them. ReadCacheRules({{"Cache-Control", "max-age=60"}}).maxAge
// is 60.
[[nodiscard]] CacheRules ReadCacheRules(const std::vector<HeaderField>& fields);

// The request header lines ("Name: value") a response's Vary names, as one text that matches
// only the same request values: "accept-language=zh\n". nullopt when the response may not be
// kept for such a request: Vary "*", or a name the request's lines cannot show (Cookie, which the
// cookie store adds, or Accept-Encoding, which libcurl may add).
[[nodiscard]] std::optional<std::string> VaryKey(const std::vector<std::string>& varyNames,
                                                 const std::vector<std::string>& requestLines,
                                                 std::string_view userAgent);

// Whether a response to a GET may be kept: a whole 200 answer without no-store, whose Vary the
// request can match.
[[nodiscard]] bool Storable(long status, const CacheRules& rules);

// How long a response stays fresh from when it was made: max-age, else Expires − Date, else a
// tenth of Date − Last-Modified up to a day, else 0. no-cache makes it 0.
[[nodiscard]] std::int64_t FreshnessLifetime(const CacheRules& rules, std::int64_t responseTime);

// How old a stored response is at `now` (RFC 9111 4.2.3): its Age and the Date it carries,
// corrected by the time the request took, plus the time it has been stored.
[[nodiscard]] std::int64_t CurrentAge(const CacheRules& rules, std::int64_t requestTime,
                                      std::int64_t responseTime, std::int64_t now);

// Whether a response kept from requestTime … responseTime may be used at `now` without asking.
[[nodiscard]] bool Fresh(const CacheRules& rules, std::int64_t requestTime,
                         std::int64_t responseTime, std::int64_t now);

// The request header lines that ask whether a stored response still holds: If-None-Match from
// its ETag, If-Modified-Since from its Last-Modified; none when it has neither.
[[nodiscard]] std::vector<std::string> ValidatorLines(const std::vector<HeaderField>& fields);

// The fields a cache keeps of a response: all but those of the connection (Connection,
// Keep-Alive, Transfer-Encoding, ...).
[[nodiscard]] std::vector<HeaderField> KeptFields(const std::vector<HeaderField>& fields);

// A stored response's fields after a 304: each field the 304 carries replaces the stored fields
// of that name, except those that describe the body (Content-Length, Content-Encoding,
// Content-Range, Transfer-Encoding), which stay as stored. The stored Age goes: it was the old
// answer's, counted from the old answer's time.
[[nodiscard]] std::vector<HeaderField> Freshened(const std::vector<HeaderField>& stored,
                                                 const std::vector<HeaderField>& notModified);

}  // namespace gallery
