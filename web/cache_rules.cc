/*
 * Turns a response's header fields into CacheRules and answers the cache's questions from them as
 * pure functions on values, with no state kept between calls. ReadCacheRules reads each list field
 * through ForEachElement, which splits at commas outside quoted strings. Storable and VaryKey
 * decide whether and under what key a response is kept. Fresh weighs FreshnessLifetime against
 * CurrentAge. ValidatorLines, KeptFields and Freshened build a revalidation request and merge a
 * 304's fields into the stored ones.
 */
#include "web/cache_rules.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/ascii_case.h"

namespace gallery {
namespace {

using platform::AsciiEqualsIgnoringCase;
using platform::AsciiLowerCase;

// Only space and tab count as white space here; "  a b\t" gives "a b", and a text of nothing else
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A delta-seconds value; one that overflows is taken as the largest (RFC 9111 1.2.2). Anything
// else that is not a plain number is nullopt.
std::optional<std::int64_t> DeltaSeconds(std::string_view text) {
  text = Trimmed(text);
  // A quoted argument reads as its contents, so max-age="60" is 60; a lone quote is not stripped
  // and then fails the digit check.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  // Signs and inner spaces are refused before from_chars, so "-1" and "+5" are nullopt rather than
  // numbers.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A run of digits too long for int64, such as twenty nines, comes back as 2147483648 instead of
  // failing.
  if (error == std::errc::result_out_of_range) return std::int64_t{2147483648};
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An HTTP date as libcurl reads it; nullopt when it cannot be read.
std::optional<std::int64_t> HttpDate(const std::string& text) {
  // -1 is curl_getdate's failure value.
  const std::time_t when = curl_getdate(text.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  return static_cast<std::int64_t>(when);
}

// Where the element that starts value ends: at the first comma outside a quoted string.
std::size_t ElementEnd(std::string_view value) {
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash in a quoted string skips the next character, so an escaped quote does not end
    // it: in a="x\",y",b the element ends only at the comma before b. An unclosed quote runs to
    // the end, making the rest one element.
    if (quoted && value[i] == '\\') {
      ++i;  // a quoted pair
    } else if (value[i] == '"') {
      quoted = !quoted;
    } else if (value[i] == ',' && !quoted) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Calls fn for each comma-separated element of a list field.
template <typename Fn>
void ForEachElement(std::string_view value, Fn fn) {
  while (!value.empty()) {
    const auto comma = ElementEnd(value);
    // substr with npos takes the rest; empty elements such as those between ",," are skipped.
    const std::string_view element = Trimmed(value.substr(0, comma));
    if (!element.empty()) fn(element);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

void ReadCacheControl(std::string_view value, CacheRules& rules) {
  ForEachElement(value, [&rules](std::string_view directive) {
    const auto equals = directive.find('=');
    // The argument is left untrimmed here because DeltaSeconds trims it; a bare "max-age" has an
    // empty argument, which reads as 0.
    const std::string name = AsciiLowerCase(Trimmed(directive.substr(0, equals)));
    const std::string_view argument =
        equals == std::string_view::npos ? std::string_view() : directive.substr(equals + 1);
    if (name == "no-store") {
      rules.noStore = true;
    } else if (name == "no-cache") {
      // A no-cache that names fields still keeps the response from use without asking.
      rules.noCache = true;
    } else if (name == "max-age") {
      // A max-age that cannot be read makes the response stale (RFC 9111 4.2.1).
      const std::optional<std::int64_t> seconds = DeltaSeconds(argument);
      // Of several max-age directives the smallest holds, and an unreadable one counts as 0:
      // "max-age=60, max-age=x" gives 0.
      rules.maxAge =
          rules.maxAge ? std::min(*rules.maxAge, seconds.value_or(0)) : seconds.value_or(0);
    }
  });
}

bool ReadsAsBody(std::string_view name) {
  for (const char* body :
       {"content-length", "content-encoding", "content-range", "transfer-encoding"}) {
    if (AsciiEqualsIgnoringCase(name, body)) return true;
  }
  return false;
}

// Fields of one connection, not of the response (RFC 9110 7.6.1).
bool NotKept(std::string_view name) {
  for (const char* hop : {"connection", "keep-alive", "proxy-connection", "te", "trailer",
                          "transfer-encoding", "upgrade"}) {
    if (AsciiEqualsIgnoringCase(name, hop)) return true;
  }
  return false;
}

}  // namespace

CacheRules ReadCacheRules(const std::vector<HeaderField>& fields) {
  CacheRules rules;
  bool cacheControl = false;
  bool pragmaNoCache = false;
  for (const HeaderField& field : fields) {
    const std::string name = AsciiLowerCase(field.name);
    if (name == "cache-control") {
      cacheControl = true;
      ReadCacheControl(field.value, rules);
    } else if (name == "pragma") {
      ForEachElement(field.value, [&pragmaNoCache](std::string_view element) {
        if (AsciiEqualsIgnoringCase(element, "no-cache")) pragmaNoCache = true;
      });
    } else if (name == "expires") {
      // A later Expires replaces an earlier one; an unreadable date becomes 0, which
      // FreshnessLifetime clamps to a lifetime of 0.
      rules.expires = HttpDate(field.value).value_or(0);
    } else if (name == "date") {
      rules.date = HttpDate(field.value);
    } else if (name == "last-modified") {
      rules.lastModified = HttpDate(field.value);
    } else if (name == "age") {
      // An unreadable Age keeps the value an earlier Age field gave.
      rules.age = DeltaSeconds(field.value).value_or(rules.age);
    } else if (name == "vary") {
      ForEachElement(field.value, [&rules](std::string_view element) {
        // Vary names gather across all Vary fields and may repeat; VaryKey removes duplicates.
        rules.vary.push_back(AsciiLowerCase(element));
      });
    }
  }
  // Pragma: no-cache counts only where there is no Cache-Control at all (RFC 9111 5.4).
  if (pragmaNoCache && !cacheControl) rules.noCache = true;
  return rules;
}

std::optional<std::string> VaryKey(const std::vector<std::string>& varyNames,
                                   const std::vector<std::string>& requestLines,
                                   std::string_view userAgent) {
  // Sorting and removing duplicates makes the key independent of the names' order and repeats. The
  // names are compared as given, so they must already be in lower case, as ReadCacheRules leaves
  // them.
  std::vector<std::string> names = varyNames;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string key;
  for (const std::string& name : names) {
    // Returns at the first name the request lines cannot show, whatever names follow.
    if (name == "*" || name == "cookie" || name == "accept-encoding") return std::nullopt;
    std::string value;
    bool named = false;
    for (const std::string& line : requestLines) {
      const auto colon = line.find(':');
      if (colon == std::string::npos ||
          !AsciiEqualsIgnoringCase(Trimmed(line.substr(0, colon)), name)) {
        continue;
      }
      // Request lines repeating one name are joined with ", ", as HTTP combines them.
      if (named) value += ", ";
      value += Trimmed(std::string_view(line).substr(colon + 1));
      named = true;
    }
    // When no request line carries User-Agent, userAgent stands in. A name found nowhere gives
    // "name=\n", the same as an empty value.
    if (!named && name == "user-agent") value = userAgent;
    key += name + "=" + value + "\n";
  }
  return key;
}

bool Storable(long status, const CacheRules& rules) {
  // Only exactly 200 is kept; 203 or 206 answers are not.
  if (status != 200 || rules.noStore) return false;
  return std::find(rules.vary.begin(), rules.vary.end(), "*") == rules.vary.end();
}

std::int64_t FreshnessLifetime(const CacheRules& rules, std::int64_t responseTime) {
  if (rules.noCache) return 0;
  if (rules.maxAge) return *rules.maxAge;
  // A missing Date counts as responseTime. For Date 1000 and Last-Modified 0, the heuristic is 100
  // seconds, capped at kMaxHeuristicFreshness.
  const std::int64_t date = rules.date.value_or(responseTime);
  if (rules.expires) return std::max<std::int64_t>(0, *rules.expires - date);
  if (rules.lastModified && *rules.lastModified < date) {
    return std::min(kMaxHeuristicFreshness, (date - *rules.lastModified) / 10);
  }
  return 0;
}

std::int64_t CurrentAge(const CacheRules& rules, std::int64_t requestTime,
                        std::int64_t responseTime, std::int64_t now) {
  // Date 100, Age 3, request at 105, response at 110 and now 200: apparent age 10, delay 5,
  // corrected initial age max(10, 3+5) = 10, plus 90 stored, gives 100.
  const std::int64_t apparentAge =
      std::max<std::int64_t>(0, responseTime - rules.date.value_or(responseTime));
  const std::int64_t responseDelay = std::max<std::int64_t>(0, responseTime - requestTime);
  const std::int64_t correctedInitialAge = std::max(apparentAge, rules.age + responseDelay);
  return correctedInitialAge + std::max<std::int64_t>(0, now - responseTime);
}

bool Fresh(const CacheRules& rules, std::int64_t requestTime, std::int64_t responseTime,
           std::int64_t now) {
  // A clock set back below the time the response came makes nothing fresh.
  if (now < responseTime) return false;
  // Strictly greater: a lifetime equal to the age is stale, and a lifetime of 0 is never fresh.
  return FreshnessLifetime(rules, responseTime) > CurrentAge(rules, requestTime, responseTime, now);
}

std::vector<std::string> ValidatorLines(const std::vector<HeaderField>& fields) {
  std::vector<std::string> lines;
  for (const HeaderField& field : fields) {
    // Each ETag with a value adds its own If-None-Match line.
    if (AsciiEqualsIgnoringCase(field.name, "etag") && !Trimmed(field.value).empty()) {
      lines.push_back("If-None-Match: " + std::string(Trimmed(field.value)));
    }
  }
  for (const HeaderField& field : fields) {
    // Only the first readable Last-Modified is used, sent as its original trimmed text.
    if (AsciiEqualsIgnoringCase(field.name, "last-modified") && HttpDate(field.value)) {
      lines.push_back("If-Modified-Since: " + std::string(Trimmed(field.value)));
      break;
    }
  }
  return lines;
}

std::vector<HeaderField> KeptFields(const std::vector<HeaderField>& fields) {
  std::vector<HeaderField> kept;
  for (const HeaderField& field : fields) {
    // Hop-by-hop names are matched without letter case.
    if (!NotKept(field.name)) kept.push_back(field);
  }
  return kept;
}

std::vector<HeaderField> Freshened(const std::vector<HeaderField>& stored,
                                   const std::vector<HeaderField>& notModified) {
  std::vector<HeaderField> fields;
  // A name the 304 carries drops every stored field of that name. The 304's fields are then
  // appended, so replaced fields move to the end.
  for (const HeaderField& field : stored) {
    // The stored Age belonged to the old answer; the 304's own Age, if any, comes below.
    if (AsciiEqualsIgnoringCase(field.name, "age")) continue;
    const bool replaced =
        !ReadsAsBody(field.name) &&
        std::any_of(notModified.begin(), notModified.end(), [&field](const HeaderField& update) {
          return AsciiEqualsIgnoringCase(update.name, field.name);
        });
    if (!replaced) fields.push_back(field);
  }
  for (const HeaderField& update : notModified) {
    // The 304's body-describing fields are ignored entirely, while its own Age is kept because age
    // is not one of them.
    if (!ReadsAsBody(update.name)) fields.push_back(update);
  }
  return fields;
}

}  // namespace gallery
