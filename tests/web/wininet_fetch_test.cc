#include "web/wininet_fetch.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/web/fault_routes.h"
#include "tools/loopback_server.h"

namespace gallery {
namespace {

Reply Route(const RecordedRequest& r) {
  if (r.target == "/pic.jpg") return MakeReply("200 OK", {}, std::string("\xFF\xD8\0\x01", 4));
  if (r.target == "/missing") return MakeReply("404 Not Found", {}, "gone");
  if (r.target == "/set") return MakeReply("200 OK", {"Set-Cookie: store=1; path=/"}, "");
  if (r.target == "/redirect") return MakeReply("302 Found", {"Location: /pic.jpg"}, "moved");
  if (r.target == "/") return MakeReply("200 OK", {}, "root");
  return MakeReply("200 OK", {}, r.method + "|" + r.body);
}

LoopbackServer& Server() {
  static LoopbackServer server(testing::WithFaultRoutes(Route));
  return server;
}

Text Url(const std::string& path) { return Text(Server().Url(path)); }
RecordedRequest LastRequest() { return Server().requests().back(); }

// The second round goes over the connection the first left open, with the same lines.
TEST(WinInetFetchTest, DefaultRequestOnTheWire) {
  const Text url = Url("/pic.jpg");
  for (const char* round : {"new connection", "reused connection"}) {
    SCOPED_TRACE(round);
    EXPECT_EQ(WinInetFetch(url), Bytes(std::string("\xFF\xD8\0\x01", 4)));
    const RecordedRequest r = LastRequest();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/pic.jpg");
    std::vector<std::string> got;
    for (const std::string& h : r.headers) {
      if (h.rfind("Host:", 0) != 0) got.push_back(h);
    }
    std::sort(got.begin(), got.end());
    const std::vector<std::string> want = {
        "Accept-Language: zh-cn",
        "Accept: */*",
        "Content-Type: application/x-www-form-urlencoded",
        "Referer: " + url.str(),
        std::string("User-Agent: ") + kDefaultAgent,
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(Server().port()));
  }
  const std::vector<RecordedRequest> all = Server().requests();
  EXPECT_EQ(all[all.size() - 2].connection, all.back().connection);
}

TEST(WinInetFetchTest, MethodsAndBodies) {
  struct Case {
    const char* name;
    WinInetFetchOptions options;
    std::string wantMethod;
    std::string wantBody;
    std::string wantResult;
  } cases[] = {
      {"post", {.method = 1, .postData = Text("a=1")}, "POST", "a=1", "POST|a=1"},
      {"get ignores the body", {.postData = Text("a=1")}, "GET", "", "GET|"},
      {"head", {.method = 2}, "HEAD", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WinInetFetch(Url("/echo"), c.options), Bytes(c.wantResult));
    EXPECT_EQ(LastRequest().method, c.wantMethod);
    EXPECT_EQ(LastRequest().body, c.wantBody);
  }
  EXPECT_EQ(WinInetFetch(Url("/missing")), Bytes(std::string("gone")));  // any status's body
}

// The caller's lines are completed in place with the default lines their names lack, and the
// agent is cut out of them by the fetcher's own rule.
TEST(WinInetFetchTest, AgentAndHeaderBlock) {
  const Text url = Url("/echo");
  const std::string tail = "Referer: " + url.str() +
                           "\r\nAccept-Language: zh-cn\r\nContent-Type: "
                           "application/x-www-form-urlencoded";
  struct Case {
    const char* name;
    Text extra;
    std::string agent;  // the User-Agent line on the wire
    std::string block;  // extraHeaders afterwards
  } cases[] = {
      {"defaults", "", kDefaultAgent, "Accept: */*\r\n" + tail},
      {"agent line first", "User-Agent: X/2\r\nAccept: image/*", "X/2",
       "User-Agent: X/2\r\nAccept: image/*\r\n" + tail},
      {"agent line alone", "User-Agent: X/2", "X/2", "User-Agent: X/2\r\nAccept: */*\r\n" + tail},
      {"accept search is exact in case", "accept: text/html", kDefaultAgent,
       "accept: text/html\r\nAccept: */*\r\n" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text extra = c.extra;
    WinInetFetch(url, {.extraHeaders = &extra});
    EXPECT_EQ(extra, Text(c.block));
    EXPECT_EQ(LastRequest().Header("User-Agent"), c.agent);
  }
}

TEST(WinInetFetchTest, BodiesAndProxy) {
  Bytes postBytes;
  WinInetFetch(Url("/echo"), {.method = 1, .postData = Text("a=1"), .postBytes = &postBytes});
  EXPECT_EQ(LastRequest().body, "a=1");
  EXPECT_EQ(postBytes, Bytes(std::string("a=1")));  // written back
  Bytes given(std::string("\x01\x00\x02", 3));
  WinInetFetch(Url("/echo"), {.method = 1, .postData = Text("z"), .postBytes = &given});
  EXPECT_EQ(LastRequest().body, std::string("\x01\x00\x02", 3));

  // The loopback server acting as the proxy sees the absolute address of the picture.
  WinInetFetch("http://gallery.invalid/echo",
               {.proxy = Text("127.0.0.1:" + std::to_string(Server().port()))});
  EXPECT_EQ(LastRequest().target, "http://gallery.invalid/echo");
}

// A request that cannot be set up sends nothing and leaves every out-parameter as it was.
TEST(WinInetFetchTest, SetUpFailuresTouchNothing) {
  for (const char* url : {"http://bad host/x", "http://a!b.example/", "http://h.example:99999/"}) {
    SCOPED_TRACE(url);
    const std::size_t before = Server().requests().size();
    Text extra = "X: 1", headers = "before";
    bool whole = true;
    EXPECT_TRUE(WinInetFetch(
                    url, {.extraHeaders = &extra, .responseHeaders = &headers, .bodyWhole = &whole})
                    .empty());
    EXPECT_EQ(extra, Text("X: 1"));
    EXPECT_EQ(headers, Text("before"));
    EXPECT_FALSE(whole);
    EXPECT_EQ(Server().requests().size(), before);
  }
}

TEST(WinInetFetchTest, ProcessCookieStoreUnlessTheCallerBringsCookies) {
  WinInetFetch(Url("/set"));
  WinInetFetch(Url("/echo"));
  EXPECT_EQ(LastRequest().Header("Cookie"), "store=1");

  Text cookies = "own=2";
  Text responseCookies;
  WinInetFetch(Url("/echo"), {.cookies = &cookies});
  EXPECT_EQ(LastRequest().Header("Cookie"), "own=2");
  EXPECT_EQ(LastRequest().CountHeader("Cookie"), 1);
  WinInetFetch(Url("/set"), {.cookies = &cookies, .responseCookies = &responseCookies});
  EXPECT_EQ(responseCookies, Text("store=1"));
  EXPECT_EQ(cookies, Text("store=1; own=2"));
}

TEST(WinInetFetchTest, Redirects) {
  EXPECT_EQ(WinInetFetch(Url("/redirect")), Bytes(std::string("\xFF\xD8\0\x01", 4)));
  Text headers;
  EXPECT_EQ(WinInetFetch(Url("/redirect"), {.responseHeaders = &headers, .disableRedirects = true}),
            Bytes(std::string("moved")));
  EXPECT_EQ(headers.view().substr(0, 18), "HTTP/1.1 302 Found");
  EXPECT_NE(headers.view().find("Location: /pic.jpg\r\n"), std::string_view::npos);
}

// An address a page supplies can name another scheme: nothing is sent then, and no local file is
// read. CR and LF in it can start no header line of their own.
TEST(WinInetFetchTest, PageSuppliedAddressesStayOnHttp) {
  const std::string hostPort = "127.0.0.1:" + std::to_string(Server().port());
  const std::size_t before = Server().requests().size();
  EXPECT_TRUE(WinInetFetch(Text("file:///etc/passwd?u=http://" + hostPort + "/")).empty());
  EXPECT_EQ(Server().requests().size(), before);

  WinInetFetch(Text("http://" + hostPort + "/echo?a\r\nEvil: 1"));
  EXPECT_EQ(LastRequest().CountHeader("Evil"), 0);
  EXPECT_EQ(LastRequest().target, "/echo?a%0D%0AEvil:%201");
  EXPECT_EQ(LastRequest().Header("Referer"), "http://" + hostPort + "/echo?a%0D%0AEvil: 1");
}

// The request line for an address, with the loopback server as the proxy so that any host can be
// asked for ("" when nothing may go out). The rows marked "was:" name what the fetcher sent while
// it read addresses by rules of its own: the first "http://" anywhere started the host, the path
// was searched for from the first byte (host "h" matched the "h" of "http"), and a scheme was
// any text beginning "https".
TEST(WinInetFetchTest, AddressesOnTheWire) {
  const std::string proxy = "127.0.0.1:" + std::to_string(Server().port());
  struct Case {
    const char* name;
    std::string url;
    std::string want;
  } cases[] = {
      {"no scheme is http", "pics.example/p/1.jpg", "http://pics.example/p/1.jpg"},
      {"host in lower case, path as written", "HTTP://Pics.Example/A", "http://pics.example/A"},
      {"port and query", "http://pics.example:8080/p?a=1&b=2",
       "http://pics.example:8080/p?a=1&b=2"},
      {"GBK bytes and spaces encoded", "http://pics.example/\xB0\xA1 1.jpg",
       "http://pics.example/%B0%A1%201.jpg"},
      {"control bytes encoded", "http://pics.example/a\tb\x7F", "http://pics.example/a%09b%7F"},
      {"dot segments kept", "http://pics.example/a/../b", "http://pics.example/a/../b"},
      {"empty port is the default", "http://pics.example:/x", "http://pics.example/x"},
      {"was: //h/a", "http://h/a", "http://h/a"},
      {"was: http://b.example/x", "a.example/r?to=http://b.example/x",
       "http://a.example/r?to=http://b.example/x"},
      {"was: https to port 443", "httpsfoo.example/x", "http://httpsfoo.example/x"},
      {"was: nothing sent (IPv6 literal)", "http://[::1]:8080/x", "http://[::1]:8080/x"},
      {"was: nothing sent (query after the host)", "http://h.example?x=1", "http://h.example/?x=1"},
      {"was: nothing sent (user name, not sent)", "http://ann@h.example/x", "http://h.example/x"},
      {"was: http://ftp//h.example/x", "ftp://h.example/x", ""},
      {"was: port 80", "http://h.example:0/x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Server().requests().size();
    WinInetFetch(Text(c.url), {.proxy = Text(proxy)});
    if (c.want.empty()) {
      EXPECT_EQ(Server().requests().size(), before);
    } else {
      ASSERT_EQ(Server().requests().size(), before + 1);
      EXPECT_EQ(LastRequest().target, c.want);
    }
  }
}

TEST(WinInetFetchTest, BrokenExchanges) {
  const int deadPort = testing::DeadPort();
  Text headers;
  EXPECT_TRUE(WinInetFetch(Text("http://127.0.0.1:" + std::to_string(deadPort) + "/x"),
                           {.responseHeaders = &headers})
                  .empty());
  EXPECT_EQ(headers, Text(std::string(5000, ' ')));

  EXPECT_EQ(WinInetFetch(Url("/partial")), Bytes(std::string(100, 'x')));

  EXPECT_TRUE(
      WinInetFetch(Url("/silent"), {.timeouts = PictureTimeouts{std::chrono::milliseconds(500),
                                                                std::chrono::milliseconds(500)}})
          .empty());

  EXPECT_TRUE(WinInetFetch(Text("http://bad host/x")).empty());  // no such host name
}

// Past the body cap the fetch stops reading and returns what it has, so a hostile server cannot
// make it hold unbounded memory.
TEST(WinInetFetchTest, OversizedBodyStopsAtTheCap) {
  LoopbackServer huge([](const RecordedRequest&) {
    return Reply{
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string((64u << 20) + 4096, 'x'), 0};
  });
  const Bytes body = WinInetFetch(Text(huge.Url("/")));
  EXPECT_GT(body.size(), 0u);
  EXPECT_LE(body.size(), 64u << 20);
}

}  // namespace
}  // namespace gallery
