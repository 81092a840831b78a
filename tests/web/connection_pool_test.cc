// The process's connection pool: a connection the server closed or drops is replaced without the
// caller noticing, and nothing of one request reaches the next on the same connection.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/scoped_temp_dir.h"
#include "tools/loopback_server.h"
#include "tools/test_ca.h"
#include "web/curl_share.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

Reply Echo(const RecordedRequest& r) {
  return MakeReply("200 OK", {}, r.method + " " + r.target + " " + r.body);
}

// Echo, with a cookie named after the target for "/next" and for requests that bring cookies of
// their own; "/forget" takes next's cookie back, leaving the process's store as it was.
Reply EchoSettingCookies(const RecordedRequest& r) {
  if (r.target == "/forget") return MakeReply("200 OK", {"Set-Cookie: next=; Max-Age=0"}, "");
  if (r.target == "/next" || r.CountHeader("Cookie") > 0) {
    return MakeReply("200 OK", {"Set-Cookie: " + r.target.substr(1) + "=1"}, "");
  }
  return Echo(r);
}

// target@connection for each request the server received.
std::vector<std::string> Arrivals(const LoopbackServer& server) {
  std::vector<std::string> arrivals;
  for (const RecordedRequest& r : server.requests()) {
    arrivals.push_back(r.target + "@" + std::to_string(r.connection));
  }
  return arrivals;
}

TEST(ConnectionPoolTest, ClosedOrDroppedConnectionIsReplacedUnnoticed) {
  using enum IdleConnections;
  const testing::ScopedTempDir dir;
  const TestCa ca;
  const TlsIdentity identity = ca.Issue("127.0.0.1");
  ASSERT_TRUE(ca.WriteCertificate(dir.path() + "/ca.pem"));
  const std::string caFile = dir.path() + "/ca.pem";
  struct Case {
    const char* name;
    IdleConnections mode;
    bool secure;
    int method;  // of the raw fetcher; -1: the page fetcher
    std::string want;
    std::vector<std::string> arrivals;
  } cases[] = {
      // A closed connection is noticed before reuse, or its request fails and is sent again.
      {"closed after the reply", kClose, false, 0, "GET /b ", {"/a@1", "/b@2"}},
      {"closed after the reply, https", kClose, true, 0, "GET /b ", {"/a@1", "/b@2"}},
      // The dropped request reached the server, which closed the connection without a word.
      {"dropped", kCloseOnNextRequest, false, 0, "GET /b ", {"/a@1", "/b@1", "/b@2"}},
      {"dropped, https", kCloseOnNextRequest, true, 0, "GET /b ", {"/a@1", "/b@1", "/b@2"}},
      {"dropped post", kCloseOnNextRequest, false, 1, "POST /b x=1", {"/a@1", "/b@1", "/b@2"}},
      {"dropped head", kCloseOnNextRequest, false, 2, "", {"/a@1", "/b@1", "/b@2"}},
      {"dropped page", kCloseOnNextRequest, false, -1, "GET /b ", {"/a@1", "/b@1", "/b@2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = c.secure ? std::make_unique<LoopbackServer>(Echo, identity)
                               : std::make_unique<LoopbackServer>(Echo);
    LoopbackServer& server = *made;
    server.SetIdleConnections(c.mode);
    const Text a(server.Url("/a"));
    const Text b(server.Url("/b"));
    Text headers;
    if (c.method < 0) {
      WinHttpFetch(a, {.caFile = caFile});
      EXPECT_EQ(WinHttpFetch(b, {.responseHeaders = &headers, .caFile = caFile}), Text(c.want));
    } else {
      WinInetFetch(a, {.caFile = caFile});
      const Bytes got = WinInetFetch(b, {.method = c.method,
                                         .postData = Text("x=1"),
                                         .responseHeaders = &headers,
                                         .caFile = caFile});
      EXPECT_EQ(got, Bytes(c.want));
    }
    EXPECT_EQ(headers.view().substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(Arrivals(server), c.arrivals);
  }
}

// The cookies a request brings or receives reach no later request on the same connection, nor the
// process's cookie store when the caller keeps its own; and the store's cookies reach only the
// requests that use it, though every request shares its DNS answers and TLS sessions.
TEST(ConnectionPoolTest, NothingOfOneRequestReachesTheNext) {
  LoopbackServer server(EchoSettingCookies);
  const Text url(server.Url("/own"));
  Text cookies = "mine=1";
  Text extra = "X-Extra: 1";
  WinInetFetch(url, {.cookies = &cookies, .extraHeaders = &extra});
  WinHttpFetch(Text(server.Url("/page")), {.cookies = &cookies});
  WinInetFetch(Text(server.Url("/next")));
  WinHttpFetch(Text(server.Url("/last")));
  WinInetFetch(Text(server.Url("/forget")));
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const RecordedRequest& r : requests) EXPECT_EQ(r.connection, 1) << r.target;
  EXPECT_EQ(requests[2].CountHeader("X-Extra"), 0);
  // The store may hold cookies of other tests for this host, never these.
  for (const char* name : {"mine=", "own=", "page="}) {
    EXPECT_EQ(requests[2].Header("Cookie").find(name), std::string::npos) << name;
  }
  EXPECT_EQ(requests[3].CountHeader("Cookie"), 0);
  EXPECT_NE(requests[4].Header("Cookie").find("next=1"), std::string::npos);  // the store had it
}

// Whether a request follows redirects is its own: turning them off for one request neither
// carries over to the next on the same connection nor stays off once turned back on.
TEST(ConnectionPoolTest, RedirectSettingStaysWithItsRequest) {
  LoopbackServer server([](const RecordedRequest& r) {
    if (r.target == "/go") return MakeReply("302 Found", {"Location: /there"}, "moved");
    return Echo(r);
  });
  const Text go(server.Url("/go"));
  for (const bool off : {false, true, false, true}) {
    SCOPED_TRACE(off ? "redirects off" : "redirects on");
    const std::string want = off ? "moved" : "GET /there ";
    EXPECT_EQ(WinInetFetch(go, {.disableRedirects = off}), Bytes(want));
    EXPECT_EQ(WinHttpFetch(go, {.disableRedirects = off}), Text(want));
  }
  for (const RecordedRequest& r : server.requests()) EXPECT_EQ(r.connection, 1) << r.target;
}

}  // namespace
}  // namespace gallery
