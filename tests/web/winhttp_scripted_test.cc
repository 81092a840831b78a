// WinHttpFetch against a scripted service: every failure code and the calls the fetch makes; and
// that it never lets pending window events run, since it runs on workers.

#include <gtest/gtest.h>

#include <atomic>

#include "platform/library/event_pump.h"
#include "tests/text/gbk.h"
#include "tests/web/scripted_winhttp_service.h"
#include "web/winhttp_fetch.h"

namespace gallery {
namespace {

using testing::ScriptedWinHttpService;

// The count lives outside the callback because the installed lambda captures nothing, and it is
// atomic so that increments from whichever thread calls the pump are well defined.
std::atomic<int> pumped{0};

// Counts the event-pump calls made during one fetch.
class PumpCounter {
 public:
  // Resets the shared count and installs a pump that adds one only when it is asked to include
  // user input, so a call with includeUserInput false leaves the count unchanged.
  PumpCounter() {
    pumped = 0;
    platform::InstallEventPump([](bool includeUserInput) { pumped += includeUserInput ? 1 : 0; });
  }
  // Removing the pump here keeps one test's calls out of the next test's count; two PumpCounters
  // alive at once would share and reset the same count.
  ~PumpCounter() { platform::InstallEventPump(nullptr); }
  int count() const { return pumped.load(); }
};

// Each row makes one scripted step fail and expects the status message for that step's code, from
// 700 on the first row to 712 on the last. The credential and redirect rows carry extra options
// because those steps are reached only when both halves of a pair are given or redirects are
// disabled (see OptionsAndCredentials).
TEST(WinHttpScriptedTest, EveryFailureCode) {
  struct Case {
    const char* failAt;
    int code;
    WinHttpFetchOptions extra;
  } cases[] = {
      {"CheckPlatform", 700, {}},
      {"CrackUrl", 701, {}},
      {"Open", 702, {}},
      {"Connect", 703, {}},
      {"OpenRequest", 704, {}},
      {"SetTimeouts", 705, {}},
      {"SetServerCredentials", 706, {.userName = Text("u"), .password = Text("p")}},
      {"SetProxyCredentials", 707, {.proxyUser = Text("u"), .proxyPassword = Text("p")}},
      {"SetCookieOption", 708, {}},
      {"SetRedirectOption", 709, {.disableRedirects = true}},
      {"AddRequestHeaders", 710, {}},
      {"SendRequest", 711, {}},
      {"ReceiveResponse", 712, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    ScriptedWinHttpService service;
    service.failAt = c.failAt;
    // Every out-parameter starts with a sentinel, so the checks can tell a value left alone from
    // one cleared; cookies start non-empty so that any merge would show.
    Text status = "before", headers = "before", location = "before";
    Text cookies = "a=1", responseCookies = "before";
    Bytes body(std::string("before"));
    // The row's extra options are copied first, then the out-pointers are added, so the
    // credentials survive.
    WinHttpFetchOptions options = c.extra;
    options.status = &status;
    options.responseHeaders = &headers;
    options.location = &location;
    options.cookies = &cookies;
    options.responseCookies = &responseCookies;
    options.responseBody = &body;
    PumpCounter pumps;
    // Whatever step fails, the fetch returns an empty Text.
    EXPECT_EQ(WinHttpFetch(service, "http://h.example/p", options), Text());
    EXPECT_EQ(status, StatusMessage(c.code));
    EXPECT_EQ(pumps.count(), 0);
    // Nothing of the response is delivered, and the cookies are not merged.
    EXPECT_EQ(headers, Text("before"));
    EXPECT_EQ(location, Text("before"));
    EXPECT_EQ(responseCookies, Text("before"));
    EXPECT_EQ(cookies, Text("a=1"));
    EXPECT_EQ(body, Bytes(std::string("before")));
    // Handles are closed request first, then connection, then session (0 where none was made).
    ASSERT_EQ(service.closed.size(), 3u);
    EXPECT_TRUE(service.closed[0] == 3 || service.closed[0] == 0);
    EXPECT_TRUE(service.closed[1] == 2 || service.closed[1] == 0);
    EXPECT_TRUE(service.closed[2] == 1 || service.closed[2] == 0);
  }
}

// Even a full exchange with Set-Cookie and Location lines makes no pump call. The status is the
// first header line without its protocol version, so "HTTP/1.1 200 OK" gives "200 OK", and the
// scripted body with no chunks set is "ok".
TEST(WinHttpScriptedTest, SuccessfulFetchNeverPumpsEvents) {
  ScriptedWinHttpService service;
  service.rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nLocation: /x\r\n\r\n";
  PumpCounter pumps;
  Text status;
  EXPECT_EQ(WinHttpFetch(service, "http://h.example/p", {.status = &status}), Text("ok"));
  EXPECT_EQ(status, Text("200 OK"));
  EXPECT_EQ(pumps.count(), 0);
}

TEST(WinHttpScriptedTest, WhatTheFetchAsksFor) {
  struct Case {
    const char* name;
    Text url;
    WinHttpFetchOptions options;
    int accessType;
    std::u16string proxyName;
    std::u16string objectName;
    bool secure;
    int timeout;
  } cases[] = {
      {"defaults", "http://h.example/p?x=1", {}, kAccessTypeNoProxy, u"", u"/p?x=1", false, 30000},
      {"query right after the host is dropped",
       "http://h.example?x=1",
       {},
       kAccessTypeNoProxy,
       u"",
       u"/",
       false,
       30000},
      {"https proxy unchanged",
       "https://h.example",
       {.proxy = Text("p:8080")},
       kAccessTypeNamedProxy,
       u"p:8080",
       u"/",
       true,
       30000},
      {"http proxy named for http",
       "http://h.example/",
       {.proxy = Text("p:8080")},
       kAccessTypeNamedProxy,
       u"http=p:8080",
       u"/",
       false,
       30000},
      {"timeout zero",
       "http://h.example/",
       {.timeoutSeconds = 0},
       kAccessTypeNoProxy,
       u"",
       u"/",
       false,
       30000},
      {"timeout negative",
       "http://h.example/",
       {.timeoutSeconds = -5},
       kAccessTypeNoProxy,
       u"",
       u"/",
       false,
       30000},
      {"timeout ten",
       "http://h.example/",
       {.timeoutSeconds = 10},
       kAccessTypeNoProxy,
       u"",
       u"/",
       false,
       10000},
  };
  // The rows show how the fetch derives its arguments. A proxy for an http address gets "http="
  // put in front, while an https address passes it unchanged. A query straight after the host
  // leaves the object name "/". A timeout of zero or below falls back to 30000 ms, and a positive
  // one is seconds times 1000, so 10 gives 10000.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWinHttpService service;
    // The result is ignored; only the arguments the service recorded are checked.
    WinHttpFetch(service, c.url, c.options);
    EXPECT_EQ(service.accessType, c.accessType);
    EXPECT_EQ(service.proxyName, c.proxyName);
    EXPECT_EQ(service.objectName, c.objectName);
    EXPECT_EQ(service.secure, c.secure);
    // Every recorded timeout must match; an empty list passes without a check.
    for (int t : service.timeouts) EXPECT_EQ(t, c.timeout);
  }
}

TEST(WinHttpScriptedTest, OptionsAndCredentials) {
  ScriptedWinHttpService plain;
  WinHttpFetch(plain, "http://h.example/", {.userName = Text("u"), .proxyUser = Text("pu")});
  EXPECT_TRUE(plain.credentialTargets.empty());  // both halves of a pair are needed
  // With no caller cookies, the only option set is the one that disables the cookie feature.
  ASSERT_EQ(plain.options.size(), 1u);
  EXPECT_EQ(plain.options[0], std::make_pair(kOptionDisableFeature, kFeatureCookies));

  ScriptedWinHttpService full;
  Text cookies;
  // Giving cookies turns the cookie option into an enable. disableRedirects adds a second option
  // after it.
  WinHttpFetch(full, "http://h.example/",
               {.cookies = &cookies,
                .disableRedirects = true,
                .userName = Text("u"),
                .password = Text("p"),
                .proxyUser = Text("pu"),
                .proxyPassword = Text("pp")});
  // Server credentials are set before proxy credentials, and each is set only when both its name
  // and its password are given.
  EXPECT_EQ(full.credentialTargets, (std::vector<int>{kAuthTargetServer, kAuthTargetProxy}));
  ASSERT_EQ(full.options.size(), 2u);
  EXPECT_EQ(full.options[0], std::make_pair(kOptionEnableFeature, kFeatureCookies));
  EXPECT_EQ(full.options[1], std::make_pair(kOptionDisableFeature, kFeatureRedirects));
}

// Chunks read before the failed read are kept in both the result and the body, while the status
// carries 713, one past the last setup code.
TEST(WinHttpScriptedTest, ReadFailureKeepsWhatArrived) {
  ScriptedWinHttpService service;
  service.chunks = {"ab", "cd"};
  service.failReadAfterChunks = true;
  Text status;
  Bytes body;
  EXPECT_EQ(WinHttpFetch(service, "http://h.example/", {.status = &status, .responseBody = &body}),
            Text("abcd"));
  EXPECT_EQ(status, StatusMessage(713));  // the cut stays visible to the caller
  EXPECT_EQ(body, Bytes(std::string("abcd")));
}

// Unlike a read failure, a failed header query leaves every out-parameter untouched, the status
// included, and returns an empty Text.
TEST(WinHttpScriptedTest, FailedHeaderQueryDeliversNothing) {
  ScriptedWinHttpService service;
  service.failHeaderQuery = true;
  Text status = "before", headers = "before";
  Bytes body(std::string("before"));
  EXPECT_EQ(WinHttpFetch(service, "http://h.example/",
                         {.responseHeaders = &headers, .status = &status, .responseBody = &body}),
            Text());
  EXPECT_EQ(status, Text("before"));
  EXPECT_EQ(headers, Text("before"));
  EXPECT_EQ(body, Bytes(std::string("before")));
}

// The caller's lines come first, with a CRLF added after the last of them. The fixed default lines
// follow, then a Cookie line built from *cookies, and every line ends with CRLF.
TEST(WinHttpScriptedTest, HeaderBlockSent) {
  ScriptedWinHttpService service;
  Text cookies = "c=3";
  WinHttpFetch(service, "http://h.example/",
               {.cookies = &cookies, .extraHeaders = Text("X-A: 1\r\nAccept: text/plain")});
  EXPECT_EQ(
      service.headers,
      u"X-A: 1\r\nAccept: text/plain\r\n"
      u"User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
      u"Accept-Encoding: gbk, GB2312\r\n"
      u"Accept-Language: zh-cn\r\n"
      u"Content-Type: application/x-www-form-urlencoded\r\n"
      u"Cache-Control: no-cache\r\n"
      u"Cookie: c=3\r\n");
}

}  // namespace
}  // namespace gallery
