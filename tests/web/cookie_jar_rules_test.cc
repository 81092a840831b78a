/*
 * Tests the cookie rules kept beside libcurl's jar: where an address's cookies belong, which
 * cookie a Set-Cookie line sets or removes, and how a transfer's header text splits into responses
 * with their addresses. It also tests the jar line that deletes a cookie, and CookieLedger, which
 * tracks cookies in the order they were set and names those to drop once a per-domain or total
 * bound is passed.
 */
#include "web/cookie_jar_rules.h"

#include <gtest/gtest.h>

#include "web/cookie_bounds.h"

namespace gallery {
namespace {

// Expiry attributes are judged against this fixed time, so the past and far-future Expires values
// below keep their meaning whenever the test runs.
constexpr std::time_t kNow = 1700000000;  // 2023-11-14

// https counts as secure, and so do the loopback hosts in the table except the second IPv4 one.
// The host keeps its letter case but loses its port and brackets, the query is dropped, and an
// empty path becomes /.
TEST(CookieJarRulesTest, OriginOfAnAddress) {
  struct Case {
    const char* url;
    CookieOrigin want;
  } cases[] = {
      {"http://Pics.example/a/1.jpg?x=1", {"Pics.example", "/a/1.jpg", false}},
      {"https://pics.example", {"pics.example", "/", true}},
      {"http://127.0.0.1:8080/p", {"127.0.0.1", "/p", true}},
      {"http://127.0.0.2/p", {"127.0.0.2", "/p", false}},
      {"http://LocalHost/", {"LocalHost", "/", true}},
      {"http://[::1]:80/x", {"::1", "/x", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CookieOrigin got;
    ASSERT_TRUE(CookieOriginOf(c.url, &got));
    EXPECT_EQ(got.host, c.want.host);
    EXPECT_EQ(got.path, c.want.path);
    EXPECT_EQ(got.secure, c.want.secure);
  }
  CookieOrigin unused;
  EXPECT_FALSE(CookieOriginOf("ftp://pics.example/", &unused));
}

// Each line as libcurl 7.88 files it; "refused" where the jar keeps nothing.
TEST(CookieJarRulesTest, WhichCookieALineSets) {
  // With no Path attribute, the cookie path is the directory of the origin path: /album/7 for
  // /album/7/1.jpg.
  const CookieOrigin plain{"a.Pics.example", "/album/7/1.jpg", false};
  const CookieOrigin trusted{"pics.example", "/p/x", true};
  const CookieOrigin ip{"127.0.0.9", "/x/y", false};
  const CookieId sid{"a.pics.example", false, "/album/7", "sid"};
  const CookieId a{"a.pics.example", false, "/album/7", "a"};
  const CookieId none;
  struct Case {
    const char* line;
    const CookieOrigin& origin;
    bool refused;
    CookieId want;
    // Domain, path and name come back lower-cased. A path of / is stored as empty, and one
    // trailing slash is cut, so /a// becomes /a/. Max-Age of zero or below, or unreadable, removes
    // the cookie and overrides Expires. A past Expires removes it, and an unreadable Expires is
    // ignored.
    bool removes;
  } cases[] = {
      {" Sid = 1 ", plain, false, sid, false},
      {"sid=1; Path=/Album/", plain, false, {"a.pics.example", false, "/album", "sid"}, false},
      {"sid=1; path=\"/q\"", plain, false, {"a.pics.example", false, "/q", "sid"}, false},
      {"sid=1; path=", plain, false, {"a.pics.example", false, "/", "sid"}, false},
      {"sid=1; path=/", plain, false, {"a.pics.example", false, "", "sid"}, false},
      {"sid=1; path=/a//", plain, false, {"a.pics.example", false, "/a/", "sid"}, false},
      {"sid=1; Domain=.PICS.example",
       plain,
       false,
       {"pics.example", true, "/album/7", "sid"},
       false},
      {"sid=1; domain=a.pics.example",
       plain,
       false,
       {"a.pics.example", true, "/album/7", "sid"},
       false},
      {"sid=1; domain=", plain, false, sid, false},
      {"sid=1; domain=other.example", plain, true, none, false},
      {"sid=1; domain=ics.example", plain, true, none, false},
      {"sid=1; domain=127.0.0.9", ip, false, {"127.0.0.9", false, "/x", "sid"}, false},
      {"sid=1; domain=0.0.9", ip, true, none, false},
      {"sid=1; Secure", plain, true, none, false},
      {"sid=1; secure", trusted, false, {"pics.example", false, "/p", "sid"}, false},
      {"__Secure-s=1", trusted, true, none, false},
      {"__Host-h=1; Secure; Path=/",
       trusted,
       false,
       {"pics.example", false, "", "__host-h"},
       false},
      {"__Host-h=1; Secure", trusted, true, none, false},
      {"novalue", plain, true, none, false},
      {"=1; a=2", plain, false, a, false},
      {"a\t=1", plain, true, none, false},
      {"a=1\t2", plain, true, none, false},
      {"a=1\x01", plain, true, none, false},
      {"a=1; Max-Age=0", plain, false, a, true},
      {"a=1; Max-Age=-5", plain, false, a, true},
      {"a=1; Max-Age=soon", plain, false, a, true},
      {"a=1; max-age=60; Expires=Thu, 01 Jan 1970 00:00:01 GMT", plain, false, a, false},
      {"a=1; expires=Thu, 01 Jan 1970 00:00:01 GMT", plain, false, a, true},
      {"a=1; expires=Wed, 01 Jan 2098 00:00:00 GMT", plain, false, a, false},
      {"a=1; expires=someday", plain, false, a, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<SetCookieEffect> got = ReadSetCookie(c.origin, c.line, kNow);
    ASSERT_EQ(got.has_value(), !c.refused);
    if (c.refused) continue;
    EXPECT_EQ(got->id.domain, c.want.domain);
    EXPECT_EQ(got->id.tailmatch, c.want.tailmatch);
    EXPECT_EQ(got->id.path, c.want.path);
    EXPECT_EQ(got->id.name, c.want.name);
    EXPECT_EQ(got->removes, c.removes);
  }
}

TEST(CookieJarRulesTest, ResponsesOfATransfer) {
  struct Case {
    const char* name;
    const char* blocks;
    // The header text splits at blank lines, one entry per response, each with the Set-Cookie
    // values as written after the colon. A Location resolves against the current address (q from
    // /d/p gives /d/q) and becomes the next entry's address. After the 401, the same address is
    // asked again.
    std::vector<ResponseCookies> want;
  } cases[] = {
      {"one response, any letter case",
       "HTTP/1.1 200 OK\r\nset-cookie: a=1\r\nSET-COOKIE:b=2; path=/\r\n\r\n",
       {{"http://h.example/d/p", {" a=1", "b=2; path=/"}}}},
      {"redirects across hosts",
       "HTTP/1.1 302 Found\r\nLocation: q\r\nSet-Cookie: x=1\r\n\r\n"
       "HTTP/2.0 301\r\nlocation: http://other.example/z\r\n\r\n"
       "HTTP/1.1 200 OK\r\nSet-Cookie: y=2\r\n\r\n",
       {{"http://h.example/d/p", {" x=1"}},
        {"http://h.example/d/q", {}},
        {"http://other.example/z", {" y=2"}}}},
      {"an authentication retry asks again",
       "HTTP/1.1 401 No\r\nSet-Cookie: t=1\r\n\r\nHTTP/1.1 200 OK\r\nSet-Cookie: u=2\r\n",
       {{"http://h.example/d/p", {" t=1"}}, {"http://h.example/d/p", {" u=2"}}}},
      {"nothing received", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ResponseCookies> got = CookiesByResponse("http://h.example/d/p", c.blocks);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].url, c.want[i].url);
      EXPECT_EQ(got[i].values, c.want[i].values);
    }
  }
}

// Each field is tab-separated: the domain gains a leading dot, the path gains a trailing slash (so
// empty becomes / and / becomes //), secure is TRUE, the expiry is 1, and the value is empty.
TEST(CookieJarRulesTest, RemovalLines) {
  EXPECT_EQ(RemovalLine({"h.example", false, "/a", "sid"}),
            ".h.example\tFALSE\t/a/\tTRUE\t1\tsid\t");
  EXPECT_EQ(RemovalLine({"example", true, "", "__host-x"}),
            ".example\tTRUE\t/\tTRUE\t1\t__host-x\t");
  EXPECT_EQ(RemovalLine({"::1", false, "/", "n"}), ".::1\tFALSE\t//\tTRUE\t1\tn\t");
}

// Steps of one ledger with bounds of 2 per domain and 3 in all; each step records the cookies
// named (domain "a" or "b", then a name; "-" first for one a line removes) as one response.
TEST(CookieLedgerTest, DropsTheOldestPastEachBound) {
  struct Step {
    std::vector<const char*> set;
    std::vector<const char*> dropped;
    // Step 9 traced: a6 makes four in all, so b3, the oldest, goes. a7 then pushes domain a past
    // two, so a5 goes. a5 set again pushes out a6. Because a5 came back in the same response, only
    // b3 and a6 are reported.
    std::size_t size;
  } steps[] = {
      {{"a1", "a2"}, {}, 2},
      {{"a3"}, {"a1"}, 2},
      {{"a2"}, {}, 2},            // set again: the newest now, still counted once
      {{"a4"}, {"a3"}, 2},        // so a3 is the oldest of the domain
      {{"b1", "b2"}, {"a2"}, 3},  // past 3 in all, the oldest of all goes
      {{"-b1", "b3"}, {}, 3},     // a removed cookie frees its place
      {{"a5", "a5"}, {"a4"}, 3},  // a repeat in one response counts once
      {{"b4", "-b4", "b4"}, {"b2"}, 3},
      {{"a6", "a7", "a5"}, {"b3", "a6"}, 3},  // a5 is dropped, then set again: it stays
  };
  CookieLedger ledger(2, 3);
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    std::vector<SetCookieEffect> effects;
    for (std::string_view named : step.set) {
      const bool removes = named.front() == '-';
      if (removes) named.remove_prefix(1);
      // The domain is the label's first letter and the name is the whole label, so a1 and a2 share
      // domain a. Path and tailmatch are the same throughout.
      effects.push_back(
          {{std::string(named.substr(0, 1)), false, "", std::string(named)}, removes});
    }
    std::vector<std::string> dropped;
    // Record returns the ids this response drops, compared here by name and in order.
    for (const CookieId& id : ledger.Record(effects)) dropped.push_back(id.name);
    EXPECT_EQ(dropped, std::vector<std::string>(step.dropped.begin(), step.dropped.end()));
    EXPECT_EQ(ledger.size(), step.size);
  }
}

// Cookies differing only in letter case are one cookie; those differing in subdomain flag or
// path are two, as in the jar.
TEST(CookieLedgerTest, OneCookieAsTheJarSeesIt) {
  const CookieOrigin origin{"h.example", "/d/p", false};
  auto effect = [&](const char* line) { return *ReadSetCookie(origin, line, kNow); };
  CookieLedger ledger(10, 10);
  // All three end up at domain h.example, path /d and name sid: the default from /d/p, /D/
  // lower-cased with its slash cut, and /d itself.
  ledger.Record({effect("Sid=1"), effect("SID=2; path=/D/"), effect("sid=3; Path=/d")});
  EXPECT_EQ(ledger.size(), 1u);
  // Domain= sets tailmatch, and path=/ stores an empty path, so each of these is a separate
  // cookie, giving three.
  ledger.Record({effect("sid=4; domain=h.example"), effect("sid=5; path=/")});
  EXPECT_EQ(ledger.size(), 3u);
}

}  // namespace
}  // namespace gallery
