// Servers that misbehave on purpose: each case must end with the fetcher back, its memory
// bounded, nothing read from or written to local files, and no wait beyond the timeouts.

#include <gtest/gtest.h>

#include <string>

#include "tools/loopback_server.h"
#include "web/curl_transfer.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

Reply Hostile(const RecordedRequest& r) {
  if (r.target == "/slow") {
    // An endless body, one byte every 2.5 s: each gap is longer than the limit, so it is stalled.
    return Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>", 0, 2500};
  }
  if (r.target == "/big-headers") {
    std::vector<std::string> headers;
    for (int i = 0; i < 100; ++i)
      headers.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f'));
    return MakeReply("200 OK", headers, "body");
  }
  if (r.target == "/header-flood") {
    std::string raw = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 3000; ++i) raw += "X-Flood: " + std::string(1000, 'f') + "\r\n";
    return Reply{raw, 0, 0};
  }
  if (r.target == "/loop") return MakeReply("302 Found", {"Location: /loop"}, "");
  if (r.target == "/to-file") return MakeReply("302 Found", {"Location: file:///etc/passwd"}, "");
  if (r.target == "/to-ftp") return MakeReply("302 Found", {"Location: ftp://127.0.0.1/x"}, "");
  if (r.target == "/to-gopher")
    return MakeReply("302 Found", {"Location: gopher://127.0.0.1/x"}, "");
  if (r.target == "/bad-chunks") {
    return Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nZZZ\r\nxx", 0};
  }
  if (r.target == "/unknown-charset") {
    return MakeReply("200 OK", {}, "<meta charset=x-no-such-set><p>\xC4\xE3</p>");
  }
  if (r.target == "/malformed-charset") {
    return MakeReply("200 OK", {}, "<meta charset=\"\"><meta charset=-><p>\xC4\xE3</p>");
  }
  return MakeReply("404 Not Found", {}, "");
}

LoopbackServer& Server() {
  static LoopbackServer server(Hostile);
  return server;
}

Text Url(const std::string& path) { return Text(Server().Url(path)); }

// The raw fetcher with short limits, so the slow cases end quickly.
Bytes QuickRawFetch(const std::string& path) {
  return WinInetFetch(Url(path), {.timeouts = PictureTimeouts{std::chrono::milliseconds(500),
                                                              std::chrono::milliseconds(500)}});
}

TEST(HostileServerTest, EndlessSlowBodyEnds) {
  Text status;
  Bytes body;
  const Text page =
      WinHttpFetch(Url("/slow"), {.timeoutSeconds = 1, .status = &status, .responseBody = &body});
  EXPECT_EQ(status, StatusMessage(713));  // the body was cut, and the caller can tell
  EXPECT_EQ(body.view().substr(0, 6), "<html>");
  EXPECT_GT(body.size(), 6u);
  EXPECT_EQ(QuickRawFetch("/slow").view().substr(0, 6), "<html>");
}

TEST(HostileServerTest, LargeHeaderBlocks) {
  Text headers;
  EXPECT_EQ(WinHttpFetch(Url("/big-headers"), {.responseHeaders = &headers}), Text("body"));
  EXPECT_GT(headers.size(), 100 * 1000);
  Text rawHeaders;
  EXPECT_EQ(WinInetFetch(Url("/big-headers"), {.responseHeaders = &rawHeaders}),
            Bytes(std::string("body")));
  EXPECT_EQ(rawHeaders, Text(std::string(5000, ' ')));  // does not fit the raw fetcher's buffer

  // Past the header cap the exchange fails instead of growing without end.
  Text status;
  EXPECT_EQ(WinHttpFetch(Url("/header-flood"), {.timeoutSeconds = 2, .status = &status}), Text());
  EXPECT_EQ(status, StatusMessage(712));
  EXPECT_TRUE(QuickRawFetch("/header-flood").empty());
}

TEST(HostileServerTest, RedirectsGoNowhereButHttp) {
  for (const char* path : {"/loop", "/to-file", "/to-ftp", "/to-gopher"}) {
    SCOPED_TRACE(path);
    Text status;
    EXPECT_EQ(WinHttpFetch(Url(path), {.timeoutSeconds = 2, .status = &status}), Text());
    EXPECT_EQ(status, StatusMessage(712));
    const Bytes raw = WinInetFetch(Url(path));
    EXPECT_EQ(raw.view().find("root:"), std::string_view::npos);  // never /etc/passwd
  }
  EXPECT_LE(Server().requests().size(), 200u);  // the loop was cut short
}

TEST(HostileServerTest, InvalidChunksEndTheBody) {
  Text status;
  Bytes body;
  WinHttpFetch(Url("/bad-chunks"), {.timeoutSeconds = 2, .status = &status, .responseBody = &body});
  EXPECT_EQ(status, StatusMessage(713));
  EXPECT_LE(body.size(), 5u);
  EXPECT_LE(WinInetFetch(Url("/bad-chunks")).size(), 5u);
}

TEST(HostileServerTest, UnknownOrMalformedCharsetLeavesThePage) {
  EXPECT_EQ(WinHttpFetch(Url("/unknown-charset")),
            Text("<meta charset=x-no-such-set><p>\xC4\xE3</p>"));
  EXPECT_EQ(WinHttpFetch(Url("/malformed-charset")),
            Text("<meta charset=\"\"><meta charset=-><p>\xC4\xE3</p>"));
}

}  // namespace
}  // namespace gallery
