/*
 * Checks the HTTP caching rules on fixed header sets. ReadCacheRules turns response fields into
 * rules. Storable, FreshnessLifetime, Fresh and CurrentAge use those rules to decide whether, and
 * for how long, an answer may be used. ValidatorLines, VaryKey, Freshened and KeptFields build the
 * request lines and stored fields around revalidation. Every time is passed in as seconds,
 * relative to kNoon, so no result depends on the clock.
 */
#include "web/cache_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallery {
namespace {

// 2026-12-13 12:00:00 GMT and the texts that name it and days around it.
constexpr std::int64_t kNoon = 1797163200;
// Paired with kNoon, ten days before gives a Last-Modified age of 864000 s, and the hour after
// gives an Expires 3600 s past Date.
constexpr char kNoonText[] = "Sun, 13 Dec 2026 12:00:00 GMT";
constexpr char kTenDaysBefore[] = "Thu, 03 Dec 2026 12:00:00 GMT";
constexpr char kYearBefore[] = "Sat, 13 Dec 2025 12:00:00 GMT";
constexpr char kHourAfter[] = "Sun, 13 Dec 2026 13:00:00 GMT";

// One row of the table: a response's fields and status, and what each of the four checks must
// return for them.
struct HeaderCase {
  const char* what;
  std::vector<HeaderField> fields;
  long status;
  bool stored;
  std::int64_t lifetime;  // seconds of freshness from noon
  bool freshAfterMinute;  // used without asking a minute after it came
  // Expected revalidation lines: If-None-Match from ETag comes before If-Modified-Since from
  // Last-Modified, whatever order the fields arrive in.
  std::vector<std::string> validators;
};

TEST(CacheRulesTest, HeadersDecideStoringFreshnessAndRevalidation) {
  // Lifetime is still computed for rows that are not storable (no-store, Vary *, 404), so storing
  // and freshness are decided separately. The heuristic takes a tenth of Date minus Last-Modified:
  // ten days give 864000 / 10 = 86400 s, and a year gives 3153600 s, cut to the 86400 s cap.
  const std::vector<HeaderCase> cases = {
      {"nothing said", {{"Date", kNoonText}}, 200, true, 0, false, {}},
      {"no-store", {{"Cache-Control", "no-store, max-age=600"}}, 200, false, 600, true, {}},
      {"no-cache keeps it but asks",
       {{"Cache-Control", "no-cache"}, {"ETag", "\"a\""}},
       200,
       true,
       0,
       false,
       {"If-None-Match: \"a\""}},
      {"max-age=0 asks",
       {{"Cache-Control", "max-age=0"}, {"Last-Modified", kYearBefore}},
       200,
       true,
       0,
       false,
       {std::string("If-Modified-Since: ") + kYearBefore}},
      {"max-age", {{"Cache-Control", "public, max-age=3600"}}, 200, true, 3600, true, {}},
      {"max-age wins over Expires",
       {{"Date", kNoonText}, {"Expires", kHourAfter}, {"Cache-Control", "max-age=30"}},
       200,
       true,
       30,
       false,
       {}},
      {"Expires less Date",
       {{"Date", kNoonText}, {"Expires", kHourAfter}},
       200,
       true,
       3600,
       true,
       {}},
      {"Expires that cannot be read is past",
       {{"Date", kNoonText}, {"Expires", "0"}},
       200,
       true,
       0,
       false,
       {}},
      {"a tenth of Last-Modified's age",
       {{"Date", kNoonText}, {"Last-Modified", kTenDaysBefore}, {"ETag", "W/\"v1\""}},
       200,
       true,
       86400,
       true,
       {"If-None-Match: W/\"v1\"", std::string("If-Modified-Since: ") + kTenDaysBefore}},
      {"heuristic capped at a day",
       {{"Date", kNoonText}, {"Last-Modified", kYearBefore}},
       200,
       true,
       86400,
       true,
       {std::string("If-Modified-Since: ") + kYearBefore}},
      {"Age counts against max-age",
       {{"Cache-Control", "max-age=100"}, {"Age", "90"}},
       200,
       true,
       100,
       false,
       {}},
      {"Pragma no-cache", {{"Pragma", "no-cache"}}, 200, true, 0, false, {}},
      {"Vary star", {{"Vary", "*"}, {"Cache-Control", "max-age=600"}}, 200, false, 600, true, {}},
      {"not 200", {{"Cache-Control", "max-age=600"}}, 404, false, 600, true, {}},
      {"max-age that cannot be read", {{"Cache-Control", "max-age=soon"}}, 200, true, 0, false, {}},
      {"Pragma beside any Cache-Control counts not",
       {{"Pragma", "no-cache"},
        {"Cache-Control", "public"},
        {"Date", kNoonText},
        {"Last-Modified", kYearBefore}},
       200,
       true,
       86400,
       true,
       {std::string("If-Modified-Since: ") + kYearBefore}},
      {"a comma inside quotes",
       {{"Cache-Control", "private=\"a, max-age=9\", max-age=600"}},
       200,
       true,
       600,
       true,
       {}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CacheRules rules = ReadCacheRules(c.fields);
    EXPECT_EQ(Storable(c.status, rules), c.stored);
    EXPECT_EQ(FreshnessLifetime(rules, kNoon), c.lifetime);
    // Request and response are both at noon, and the check comes 60 s later. max-age=30 is too
    // short for that. With Age 90 the copy is 150 s old against max-age=100, so it is stale.
    EXPECT_EQ(Fresh(rules, kNoon, kNoon, kNoon + 60), c.freshAfterMinute);
    EXPECT_EQ(ValidatorLines(c.fields), c.validators);
  }
}

TEST(CacheRulesTest, AgeAddsTheTimeStoredAndTheRequestsDelay) {
  const CacheRules rules = ReadCacheRules({{"Date", kNoonText}, {"Age", "10"}});
  // Sent at noon − 5 s, answered at noon: 10 + 5 s old then, 65 s a minute later.
  EXPECT_EQ(CurrentAge(rules, kNoon - 5, kNoon, kNoon + 60), 75);
  // A clock set back before the answer makes nothing fresh.
  const CacheRules long_lived = ReadCacheRules({{"Cache-Control", "max-age=3600"}});
  // A check time before the response time must not pass for a young copy, even with an hour of
  // max-age.
  EXPECT_FALSE(Fresh(long_lived, kNoon, kNoon, kNoon - 1));
}

// Each listed name gives one lower-case name=value line, and user-agent takes its value from the
// agent argument. A nullopt key means the answer may not be cached at all.
TEST(CacheRulesTest, VaryKeysFollowTheRequestOrRefuse) {
  const std::vector<std::string> lines = {"Accept-Language: zh-cn", "Accept: */*"};
  EXPECT_EQ(VaryKey({}, lines, "agent"), "");
  EXPECT_EQ(VaryKey({"accept-language"}, lines, "agent"), "accept-language=zh-cn\n");
  // Different request values must give different keys, so a copy stored for zh-cn is never served
  // for en.
  EXPECT_NE(VaryKey({"accept-language"}, lines, "agent"),
            VaryKey({"accept-language"}, {"Accept-Language: en"}, "agent"));
  EXPECT_EQ(VaryKey({"user-agent"}, lines, "agent/1"), "user-agent=agent/1\n");
  EXPECT_EQ(VaryKey({"x-absent"}, lines, "agent"), "x-absent=\n");
  EXPECT_EQ(VaryKey({"cookie"}, lines, "agent"), std::nullopt);
  EXPECT_EQ(VaryKey({"accept-encoding"}, lines, "agent"), std::nullopt);
  EXPECT_EQ(VaryKey({"*"}, lines, "agent"), std::nullopt);
}

TEST(CacheRulesTest, NotModifiedReplacesFieldsButNotTheBodys) {
  const std::vector<HeaderField> stored = {{"Content-Type", "image/jpeg"},
                                           {"Content-Length", "7"},
                                           {"ETag", "\"1\""},
                                           {"Age", "50"},
                                           {"Cache-Control", "max-age=10"}};
  // A 304 field replaces a stored field of the same name in any letter case, and 304 fields that
  // are new, such as Date, are appended after the kept ones. The 304's Content-Length of 0 is not
  // taken, so the stored 7 still matches the stored body. The stored Age is dropped.
  const std::vector<HeaderField> fields = Freshened(
      stored, {{"cache-control", "max-age=99"}, {"Content-Length", "0"}, {"Date", kNoonText}});
  const std::vector<HeaderField> expected = {{"Content-Type", "image/jpeg"},
                                             {"Content-Length", "7"},
                                             {"ETag", "\"1\""},
                                             {"cache-control", "max-age=99"},
                                             {"Date", kNoonText}};
  ASSERT_EQ(fields.size(), expected.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].name, expected[i].name);
    EXPECT_EQ(fields[i].value, expected[i].value);
  }
  // max-age now comes from the lower-case cache-control line, so ReadCacheRules must match field
  // names without regard to case.
  EXPECT_EQ(FreshnessLifetime(ReadCacheRules(fields), kNoon), 99);
  // The old answer's Age went with it: the refreshed copy is as old as the 304.
  EXPECT_EQ(CurrentAge(ReadCacheRules(fields), kNoon, kNoon, kNoon), 0);
}

TEST(CacheRulesTest, FieldsOfTheConnectionAreNotKept) {
  // Connection, Keep-Alive and Transfer-Encoding are removed, and the remaining fields keep their
  // order. Age survives here; only Freshened drops it.
  const std::vector<HeaderField> kept = KeptFields({{"Connection", "keep-alive"},
                                                    {"Keep-Alive", "timeout=5"},
                                                    {"ETag", "\"1\""},
                                                    {"Transfer-Encoding", "chunked"},
                                                    {"Age", "3"}});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "ETag");
  EXPECT_EQ(kept[1].name, "Age");
}

}  // namespace
}  // namespace gallery
