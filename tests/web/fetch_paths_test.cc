// Both fetchers against a loopback server that behaves like real sites: logins that set cookies
// on a redirect, odd Location lines, 303/307/308 after a body, slow links, exact paths and
// header lines.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/loopback_server.h"
#include "web/transfer.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

// The slow body: one byte every 20 ms for 7 s, three and a half times its stall limit, so it
// arrives whole only because the limit counts from the last byte, not from the start. The limit
// of 2 s leaves a loaded machine room to deliver the first byte late.
constexpr int kSlowBytes = 350;
constexpr int kSlowStallSeconds = 2;

std::string Echo(const RecordedRequest& r) { return r.method + " " + r.target + "\n" + r.body; }

Reply Route(const RecordedRequest& r) {
  // The same server under another host name: cookies of 127.0.0.1 must not go there.
  const std::string elsewhere = "http://localhost:" + r.Header("Host").substr(10);
  if (r.target == "/login")
    return MakeReply("302 Found", {"Set-Cookie: sid=1; path=/", "Location: /echo"}, "");
  if (r.target == "/login-twice")
    return MakeReply("302 Found", {"Set-Cookie: sid=0; path=/", "Location: /login"}, "");
  if (r.target == "/login-away")
    return MakeReply("302 Found", {"Set-Cookie: sid=1", "Location: " + elsewhere + "/echo"}, "");
  if (r.target == "/away-and-back") {
    return MakeReply("302 Found", {"Set-Cookie: sid=1", "Location: " + elsewhere + "/back"}, "");
  }
  if (r.target == "/back") {
    // "localhost:" is as long as "127.0.0.1:", so the port starts at the same place.
    const std::string home = "http://127.0.0.1:" + r.Header("Host").substr(10);
    return MakeReply("302 Found", {"Set-Cookie: other=2", "Location: " + home + "/echo"}, "");
  }
  if (r.target == "/empty-location") return MakeReply("302 Found", {"Location:"}, "stay");
  if (r.target == "/blank-location") return MakeReply("302 Found", {"Location:   "}, "stay");
  if (r.target == "/see-other") return MakeReply("303 See Other", {"Location: /echo"}, "");
  if (r.target == "/temporary") return MakeReply("307 Temporary Redirect", {"Location: /echo"}, "");
  if (r.target == "/permanent") return MakeReply("308 Permanent Redirect", {"Location: /echo"}, "");
  if (r.target == "/slow") {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSlowBytes) + "\r\n\r\n", 0,
                 20, kSlowBytes};
  }
  if (r.target == "/stall") {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'x'), 30000};
  }
  return MakeReply("200 OK", {}, Echo(r));
}

LoopbackServer& Server() {
  static LoopbackServer server(Route);
  return server;
}

Text Url(const std::string& path) { return Text(Server().Url(path)); }
RecordedRequest LastRequest() { return Server().requests().back(); }

TEST(FetchPathsTest, PageFetcher) {
  struct Case {
    const char* name;
    std::string path;
    int method;
    Text postData;
    Text extraHeaders;
    Text wantStatus;
    Text wantPage;
    int stallSeconds = 1;
  } cases[] = {
      // libcurl does not follow an empty Location; the 3xx itself is the response.
      {"empty location", "/empty-location", 0, "", "", "302 Found", "stay"},
      {"blank location", "/blank-location", 0, "", "", "302 Found", "stay"},
      {"dot segments on the wire", "/a/../b?x=1", 0, "", "", "200 OK", "GET /a/../b?x=1\n"},
      {"fragment never sent", "/echo?y=2#part", 0, "", "", "200 OK", "GET /echo?y=2\n"},
      {"put after 303 is a get", "/see-other", 3, "x", "", "200 OK", "GET /echo\n"},
      {"post after 303 is a get", "/see-other", 1, "x", "", "200 OK", "GET /echo\n"},
      {"put after 307 stays", "/temporary", 3, "x", "", "200 OK", "PUT /echo\nx"},
      {"put after 308 stays", "/permanent", 3, "x", "", "200 OK", "PUT /echo\nx"},
      {"post after 307 stays", "/temporary", 1, "x", "", "200 OK", "POST /echo\nx"},
      {"slow but moving arrives whole", "/slow", 0, "", "", "200 OK",
       Text(std::string(kSlowBytes, 'x')), kSlowStallSeconds},
      // The read fails: what arrived is the page, and the 713 message says it was cut.
      {"stalled body ends", "/stall", 0, "", "", StatusMessage(713), Text(std::string(100, 'x'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text status;
    EXPECT_EQ(WinHttpFetch(Url(c.path), {.method = c.method,
                                         .postData = c.postData,
                                         .extraHeaders = c.extraHeaders,
                                         .timeoutSeconds = c.stallSeconds,
                                         .status = &status}),
              c.wantPage);
    EXPECT_EQ(status, c.wantStatus);
  }
}

TEST(FetchPathsTest, RawFetcher) {
  struct Case {
    const char* name;
    std::string path;
    int method;
    Text postData;
    std::string want;
    int stallSeconds = 1;
  } cases[] = {
      {"empty location", "/empty-location", 0, "", "stay"},
      {"blank location", "/blank-location", 0, "", "stay"},
      {"dot segments on the wire", "/a/../b?x=1", 0, "", "GET /a/../b?x=1\n"},
      {"fragment never sent", "/echo?y=2#part", 0, "", "GET /echo?y=2\n"},
      {"post after 303 is a get", "/see-other", 1, "x", "GET /echo\n"},
      {"post after 307 stays", "/temporary", 1, "x", "POST /echo\nx"},
      {"post after 308 stays", "/permanent", 1, "x", "POST /echo\nx"},
      {"slow but moving arrives whole", "/slow", 0, "", std::string(kSlowBytes, 'x'),
       kSlowStallSeconds},
      {"stalled body ends", "/stall", 0, "", std::string(100, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureTimeouts limits{std::chrono::milliseconds(500),
                                 std::chrono::seconds(c.stallSeconds)};
    EXPECT_EQ(
        WinInetFetch(Url(c.path), {.method = c.method, .postData = c.postData, .timeouts = limits}),
        Bytes(c.want));
  }
}

TEST(FetchPathsTest, CookiesSetOnTheWayAreSentOnAndMerged) {
  struct Case {
    const char* name;
    std::string path;
    Text cookies;
    std::string wantSent;  // on the last hop
    Text wantMerged;
  } cases[] = {
      {"login then the page", "/login", "", "sid=1", "sid=1"},
      {"caller's cookies go along", "/login", "a=0", "sid=1; a=0", "sid=1; a=0"},
      // A later hop's value of a name replaces an earlier one's, on the wire and in the text.
      {"later hop wins", "/login-twice", "sid=9", "sid=1", "sid=1"},
      // Another host gets neither the caller's cookies nor those 127.0.0.1 set.
      {"another host gets none", "/login-away", "a=0", "", "sid=1; a=0"},
      // Back on the first host its own cookies go out again, and none of the other host's.
      {"there and back", "/away-and-back", "a=0", "sid=1; a=0", "other=2; sid=1; a=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text cookies = c.cookies;
    EXPECT_EQ(WinHttpFetch(Url(c.path), {.cookies = &cookies}).view().substr(0, 9), "GET /echo");
    EXPECT_EQ(LastRequest().Header("Cookie"), c.wantSent);
    EXPECT_LE(LastRequest().CountHeader("Cookie"), 1);
    EXPECT_EQ(cookies, c.wantMerged);
  }
}

TEST(FetchPathsTest, CookiesOffSendNothingTheSiteSet) {
  // Without a cookie text WinHTTP-style handling is off: the login's cookie is not sent on, and a
  // caller's own Cookie line stays with the first host and port.
  WinHttpFetch(Url("/login"));
  EXPECT_EQ(LastRequest().CountHeader("Cookie"), 0);
  WinHttpFetch(Url("/login-away"), {.extraHeaders = Text("Cookie: a=0")});
  EXPECT_EQ(LastRequest().CountHeader("Cookie"), 0);
  WinHttpFetch(Url("/login"), {.extraHeaders = Text("Cookie: a=0")});
  EXPECT_EQ(LastRequest().Header("Cookie"), "a=0");
}

TEST(FetchPathsTest, HeaderLinesAsWritten) {
  WinHttpFetch(Url("/echo"), {.extraHeaders = Text("X-Empty:\r\nX-Full: 1")});
  EXPECT_EQ(LastRequest().CountHeader("X-Empty"), 1);
  EXPECT_EQ(LastRequest().Header("X-Empty"), "");
  Text raw = "X-Empty:";
  WinInetFetch(Url("/echo"), {.extraHeaders = &raw});
  EXPECT_EQ(LastRequest().CountHeader("X-Empty"), 1);

  // A line that is no header fails the header step, and nothing goes out.
  const std::size_t before = Server().requests().size();
  Text status;
  EXPECT_EQ(WinHttpFetch(Url("/echo"),
                         {.extraHeaders = Text("X-Ok: 1\r\nno colon here"), .status = &status}),
            Text());
  EXPECT_EQ(status, StatusMessage(710));
  Text bad = "no colon here";
  EXPECT_TRUE(WinInetFetch(Url("/echo"), {.extraHeaders = &bad}).empty());
  EXPECT_EQ(Server().requests().size(), before);
}

// A set-up that cannot be made fails closed (nothing goes out), and the transfer ends at once,
// on the calling thread, instead of waiting until some limit passes (the stall limit here is far
// beyond the test's own timeout).
TEST(FetchPathsTest, RefusedSetUpFailsClosedAndDoesNotWait) {
  TransferRequest request;
  request.url = Server().Url("/echo?refused");
  request.connectTimeout = std::chrono::milliseconds(0);  // no limit: refused
  request.stallTimeout = std::chrono::hours(1);
  std::optional<TransferResult> ended;
  const TransferHandle handle =
      StartTransfer(std::move(request), [&](TransferResult r) { ended = std::move(r); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_FALSE(handle.valid());
  EXPECT_EQ(ended->Fault(), TransferFault::kBadAddress);
  EXPECT_FALSE(ended->sent);
  for (const RecordedRequest& r : Server().requests()) EXPECT_NE(r.target, "/echo?refused");
}

}  // namespace
}  // namespace gallery
