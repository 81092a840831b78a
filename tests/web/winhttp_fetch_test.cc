#include "web/winhttp_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/library/event_pump.h"
#include "tests/text/gbk.h"
#include "tests/web/fault_routes.h"
#include "tools/loopback_server.h"
#include "web/process_proxy.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

using testing::G;

// "<html>hello</html>" compressed, as gzip and as deflate (zlib's format).
const std::string kGzipHello(
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xB3\xC9\x28\xC9\xCD\xB1\xCB\x48\xCD\xC9\xC9"
    "\xB7\xD1\x07\xB3\x01\x31\x6B\xB8\x98\x12\x00\x00\x00",
    34);
const std::string kDeflateHello(
    "\x78\x9C\xB3\xC9\x28\xC9\xCD\xB1\xCB\x48\xCD\xC9\xC9\xB7\xD1\x07\xB3\x01\x3F\x89\x06"
    "\xA2",
    22);

// One server for the whole binary, with an endpoint per behaviour.
Reply Route(const RecordedRequest& r) {
  if (r.target == "/page") {
    return MakeReply("200 OK", {"Content-Type: text/html"}, "<html>hello</html>");
  }
  if (r.target == "/utf8") {
    return MakeReply("200 OK", {}, "<meta charset=\"utf-8\"><p>你好</p>");
  }
  if (r.target == "/cookies") {
    return MakeReply("200 OK", {"Set-Cookie: a=1; path=/", "set-cookie: b=2"}, "c");
  }
  if (r.target == "/redirect") return MakeReply("302 Found", {"Location: /page"}, "");
  if (r.target == "/missing") return MakeReply("404 Not Found", {}, "no such page");
  if (r.target == "/zero") return MakeReply("200 OK", {}, std::string("ab\0cd", 5));
  if (r.target == "/gzip") return MakeReply("200 OK", {"Content-Encoding: gzip"}, kGzipHello);
  if (r.target == "/deflate") {
    return MakeReply("200 OK", {"Content-Encoding: deflate"}, kDeflateHello);
  }
  if (r.target == "/packed") return MakeReply("200 OK", {"Content-Encoding: x-packed"}, "??");
  if (r.target == "/echo" || r.target.rfind("/echo?", 0) == 0) {
    return MakeReply("200 OK", {}, r.method + " " + r.target + "\n" + r.body);
  }
  return MakeReply("500 Internal Server Error", {}, "");
}

LoopbackServer& Server() {
  static LoopbackServer server(testing::WithFaultRoutes(Route));
  return server;
}

Text Url(const std::string& path) { return Text(Server().Url(path)); }

RecordedRequest LastRequest() { return Server().requests().back(); }

// The second round goes over the connection the first left open, with the same lines.
TEST(WinHttpFetchTest, DefaultRequestOnTheWire) {
  for (const char* round : {"new connection", "reused connection"}) {
    SCOPED_TRACE(round);
    Text status;
    EXPECT_EQ(WinHttpFetch(Url("/page"), {.status = &status}), Text("<html>hello</html>"));
    EXPECT_EQ(status, Text("200 OK"));
    const RecordedRequest r = LastRequest();
    EXPECT_EQ(r.method, "GET");
    const std::vector<std::string> want = {
        "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
        "Accept: text/html, application/xhtml+xml, */*",
        "Accept-Encoding: gbk, GB2312",
        "Accept-Language: zh-cn",
        "Content-Type: application/x-www-form-urlencoded",
        "Cache-Control: no-cache",
    };
    std::vector<std::string> got;
    for (const std::string& h : r.headers) {
      if (h.rfind("Host:", 0) != 0) got.push_back(h);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(r.CountHeader("Host"), 1);
  }
  const std::vector<RecordedRequest> all = Server().requests();
  EXPECT_EQ(all[all.size() - 2].connection, all.back().connection);
}

// A server may compress a page it was not asked to: the page is its text all the same, and the
// request still says only what the fetcher always says. An encoding libcurl cannot undo is a
// failed read, not the compressed bytes taken for text.
TEST(WinHttpFetchTest, CompressedPageSentUnaskedIsDecoded) {
  struct Case {
    const char* path;
    const char* page;
    const char* status;
  } cases[] = {
      {"/gzip", "<html>hello</html>", "200 OK"},
      {"/deflate", "<html>hello</html>", "200 OK"},
      {"/packed", "", "713"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Text status;
    EXPECT_EQ(WinHttpFetch(Url(c.path), {.status = &status}), Text(c.page));
    EXPECT_EQ(status.view().substr(0, std::string_view(c.status).size()), c.status);
    const RecordedRequest r = LastRequest();
    EXPECT_EQ(r.CountHeader("Accept-Encoding"), 1);
    EXPECT_EQ(r.Header("Accept-Encoding"), "gbk, GB2312");
  }
}

TEST(WinHttpFetchTest, RequestVariants) {
  struct Case {
    const char* name;
    WinHttpFetchOptions options;
    std::string path;
    std::string wantMethod;
    std::string wantTarget;
    std::string wantBody;
  } cases[] = {
      {"post", {.method = 1, .postData = Text("a=1&b=2")}, "/echo", "POST", "/echo", "a=1&b=2"},
      {"put", {.method = 3, .postData = Text("x")}, "/echo", "PUT", "/echo", "x"},
      {"unknown method is get", {.method = 7}, "/echo", "GET", "/echo", ""},
      {"negative method is get", {.method = -1}, "/echo", "GET", "/echo", ""},
      {"query kept", {}, "/echo?x=1", "GET", "/echo?x=1", ""},
      // The query is dropped when no path comes before it, as WinHTTP's object name rule says.
      {"query right after the host", {}, "?x=1", "GET", "/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinHttpFetch(Url(c.path), c.options);
    const RecordedRequest r = LastRequest();
    EXPECT_EQ(r.method, c.wantMethod);
    EXPECT_EQ(r.target, c.wantTarget);
    EXPECT_EQ(r.body, c.wantBody);
  }
}

TEST(WinHttpFetchTest, CallerHeadersMerge) {
  struct Case {
    const char* name;
    Text extra;
    Text* cookies;
    std::string header;
    std::string want;
    int count;
  };
  Text cookieB = "b=2";
  const Case cases[] = {
      {"own agent, case ignored", "user-agent: X", nullptr, "User-Agent", "X", 1},
      {"content-type search is exact in case", "content-type: text/xml", nullptr, "Content-Type",
       "application/x-www-form-urlencoded", 1},
      {"caller's cookie line wins", "Cookie: a=1", &cookieB, "Cookie", "a=1", 1},
      {"cookies sent", "", &cookieB, "Cookie", "b=2", 1},
      {"a line feed cannot start a line", "X-Test: a\nEvil: 1", nullptr, "Evil", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinHttpFetch(Url("/echo"), {.cookies = c.cookies, .extraHeaders = c.extra});
    const RecordedRequest r = LastRequest();
    EXPECT_EQ(r.Header(c.header), c.want);
    EXPECT_EQ(r.CountHeader(c.header), c.count);
  }
}

TEST(WinHttpFetchTest, ResponseOutputs) {
  Text headers, responseCookies, status;
  Bytes body;
  WinHttpFetch(Url("/cookies"), {.responseCookies = &responseCookies,
                                 .responseHeaders = &headers,
                                 .status = &status,
                                 .responseBody = &body});
  EXPECT_EQ(responseCookies, Text("a=1; b=2"));
  EXPECT_NE(headers.view().find("Set-Cookie: b=2"), std::string_view::npos);
  EXPECT_EQ(headers.view().find("set-cookie"), std::string_view::npos);
  EXPECT_EQ(body, Bytes(std::string("c")));

  Text cookies = "a=0; z=9";
  WinHttpFetch(Url("/cookies"), {.cookies = &cookies});
  EXPECT_EQ(cookies, Text("a=1; b=2; z=9"));

  Text none = "untouched";
  WinHttpFetch(Url("/page"), {.responseCookies = &none});
  EXPECT_EQ(none, Text());
}

TEST(WinHttpFetchTest, RedirectsFollowedOrReported) {
  EXPECT_EQ(WinHttpFetch(Url("/redirect")), Text("<html>hello</html>"));
  Text status, location;
  EXPECT_EQ(WinHttpFetch(Url("/redirect"),
                         {.disableRedirects = true, .location = &location, .status = &status}),
            Text());
  EXPECT_EQ(status, Text("302 Found"));
  EXPECT_EQ(location, Text("/page"));
}

TEST(WinHttpFetchTest, BodiesAsTheyCome) {
  Text status;
  EXPECT_EQ(WinHttpFetch(Url("/missing"), {.status = &status}), Text("no such page"));
  EXPECT_EQ(status, Text("404 Not Found"));
  Bytes body;
  // A zero byte reads as "?", as a byte the page's charset cannot read would: it does not end
  // the page.
  EXPECT_EQ(WinHttpFetch(Url("/zero"), {.responseBody = &body}), Text("ab?cd"));
  EXPECT_EQ(body, Bytes(std::string("ab\0cd", 5)));
  EXPECT_EQ(WinHttpFetch(Url("/utf8")), Text("<meta charset=\"utf-8\">") + G("<p>你好</p>"));
}

// Every code this platform can produce; on each but 713 nothing of a response is delivered, the
// cookies are not merged and a request that could not be set up never reaches the server.
TEST(WinHttpFetchTest, EveryFailureThisPlatformCanProduce) {
  const int deadPort = testing::DeadPort();
  struct Case {
    const char* name;
    Text url;
    int timeout;
    Text extra;
    Text wantStatus;
    Text wantPage;
    bool reachesServer;
  } cases[] = {
      {"empty url", "", 0, "", StatusMessage(701), "", false},
      {"not a url", "nonsense", 0, "", StatusMessage(701), "", false},
      {"not http", "file:///etc/passwd", 0, "", StatusMessage(701), "", false},
      {"bad port", "http://127.0.0.1:99999/", 0, "", StatusMessage(701), "", false},
      {"host that is no host name", "http://a!b.example/", 0, "", StatusMessage(701), "", false},
      // Like WinHTTP, a block with a line that is no header adds nothing, and nothing is sent.
      {"header line without a colon", Url("/echo"), 0, "NoColon", StatusMessage(710), "", false},
      {"nobody listens", Text("http://127.0.0.1:" + std::to_string(deadPort) + "/"), 0, "",
       StatusMessage(711), "", false},
      {"never answers", Url("/silent"), 1, "", StatusMessage(712), "", true},
      // A broken body keeps what arrived, and the 713 message says it was cut.
      {"closes in the body", Url("/partial"), 0, "", StatusMessage(713),
       Text(std::string(testing::kPartialSent, 'x')), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Server().requests().size();
    Text status, headers = "before", location = "before", responseCookies = "before";
    Text cookies = "a=1";
    Bytes body(std::string("before"));
    EXPECT_EQ(WinHttpFetch(c.url, {.cookies = &cookies,
                                   .responseCookies = &responseCookies,
                                   .extraHeaders = c.extra,
                                   .responseHeaders = &headers,
                                   .timeoutSeconds = c.timeout,
                                   .location = &location,
                                   .status = &status,
                                   .responseBody = &body}),
              c.wantPage);
    EXPECT_EQ(status, c.wantStatus);
    EXPECT_EQ(Server().requests().size() > before, c.reachesServer);
    if (c.wantStatus == StatusMessage(713)) continue;
    EXPECT_EQ(headers, Text("before"));
    EXPECT_EQ(location, Text("before"));
    EXPECT_EQ(responseCookies, Text("before"));
    EXPECT_EQ(cookies, Text("a=1"));
    EXPECT_EQ(body, Bytes(std::string("before")));
  }
}

// The fetchers run on workers: a fetch must never let the window's pending events run.
TEST(WinHttpFetchTest, FetchesNeverPumpEvents) {
  static std::atomic<int> pumped{0};
  platform::InstallEventPump([](bool) { ++pumped; });
  Text status;
  EXPECT_EQ(WinHttpFetch(Url("/page"), {.status = &status}), Text("<html>hello</html>"));
  WinHttpFetch(Url("/cookies"));
  WinInetFetch(Url("/page"));
  platform::InstallEventPump(nullptr);
  EXPECT_EQ(status, Text("200 OK"));
  EXPECT_EQ(pumped.load(), 0);
}

TEST(WinHttpFetchTest, CredentialsNeedBothHalves) {
  WinHttpFetch(Url("/echo"), {.userName = Text("ann")});
  EXPECT_EQ(LastRequest().CountHeader("Authorization"), 0);
  WinHttpFetch(Url("/echo"), {.password = Text("secret")});
  EXPECT_EQ(LastRequest().CountHeader("Authorization"), 0);
}

TEST(WinHttpFetchTest, StatusMessagesAreGbk) {
  EXPECT_EQ(StatusMessage(713), G("713 读取数据失败!"));
  EXPECT_EQ(StatusMessage(700), G("700 当前系统不支持WinHttp服务!"));
  EXPECT_EQ(StatusMessage(699), Text());
}

}  // namespace
}  // namespace gallery

namespace gallery {
namespace {

TEST(WinHttpFetchTest, CredentialsProxyAndHead) {
  WinHttpFetch(Url("/echo"), {.userName = Text("ann"), .password = Text("secret")});
  EXPECT_EQ(LastRequest().Header("Authorization"), "Basic YW5uOnNlY3JldA==");

  // The loopback server acting as the proxy sees the absolute address of the page.
  WinHttpFetch("http://gallery.invalid/echo",
               {.proxy = Text("127.0.0.1:" + std::to_string(Server().port()))});
  EXPECT_EQ(LastRequest().target, "http://gallery.invalid/echo");

  Text status;
  EXPECT_EQ(WinHttpFetch(Url("/page"), {.method = 2, .status = &status}), Text());
  EXPECT_EQ(LastRequest().method, "HEAD");
  EXPECT_EQ(status, Text("200 OK"));
}

// With the user's "proxy = none", proxy variables of the environment are not read.
TEST(WinHttpFetchTest, ProxyVariablesAreIgnoredWithoutProxy) {
  SetProcessProxy({ProcessProxy::Mode::kDirect, ""});
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
  const Text page = WinHttpFetch(Url("/page"));
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  SetProcessProxy({});
  EXPECT_EQ(page, Text("<html>hello</html>"));

  // Nor does an exception list of the environment send a named proxy's requests direct.
  setenv("no_proxy", "*", 1);
  setenv("NO_PROXY", "*", 1);
  const Text proxy("127.0.0.1:" + std::to_string(Server().port()));
  WinHttpFetch("http://gallery.invalid/echo?page", {.proxy = proxy});
  WinInetFetch("http://gallery.invalid/echo?raw", {.proxy = proxy});
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  const std::vector<RecordedRequest> seen = Server().requests();
  const auto reached = [&](const std::string& target) {
    return std::any_of(seen.begin(), seen.end(),
                       [&](const RecordedRequest& r) { return r.target == target; });
  };
  EXPECT_TRUE(reached("http://gallery.invalid/echo?page"));
  EXPECT_TRUE(reached("http://gallery.invalid/echo?raw"));
}

// No page is longer than kMaxPageBytes: a longer body is a failed read that keeps nothing, so a
// hostile server cannot make the program hold its memory. The picture fetcher has a cap of its
// own, well above it.
TEST(WinHttpFetchTest, BodyBeyondThePageCapIsAFailedReadThatKeepsNothing) {
  std::atomic<std::size_t> size = 0;
  LoopbackServer server([&size](const RecordedRequest&) {
    return MakeReply("200 OK", {}, std::string(size.load(), 'x'));
  });
  struct Case {
    const char* name;
    std::size_t size;
    const char* status;  // its code
    bool whole;
  } cases[] = {
      {"at the cap", kMaxPageBytes, "200", true},
      {"one byte beyond", kMaxPageBytes + 1, "713", false},
      {"six times the cap", 6 * kMaxPageBytes, "713", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size = c.size;
    Text status;
    Bytes body;
    const Text page =
        WinHttpFetch(Text(server.Url("/")), {.status = &status, .responseBody = &body});
    EXPECT_EQ(status.view().substr(0, 3), c.status);
    EXPECT_EQ(page.str().size(), c.whole ? c.size : 0u);
    EXPECT_EQ(body.size(), c.whole ? c.size : 0u);
    EXPECT_EQ(WinInetFetch(Text(server.Url("/"))).size(), c.size);
  }
}

}  // namespace
}  // namespace gallery
