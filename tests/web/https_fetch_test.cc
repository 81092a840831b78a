// Both fetchers over real TLS on loopback, with a certificate authority the test makes and trusts
// through the fetchers' caFile option.

#include <gtest/gtest.h>

#include <string>

#include "tests/scoped_temp_dir.h"
#include "tools/loopback_server.h"
#include "tools/test_ca.h"
#include "web/curl_share.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

const std::string kPicture("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);

const TestCa& Ca() {
  static const TestCa ca;
  return ca;
}

// The authority's certificate as a file, for the fetchers' caFile option.
const std::string& CaFile() {
  static testing::ScopedTempDir dir;
  static const std::string path = [] {
    const std::string p = dir.path() + "/ca.pem";
    return Ca().WriteCertificate(p) ? p : std::string();
  }();
  return path;
}

LoopbackServer& Plain();

Reply Secure(const RecordedRequest& r) {
  if (r.target == "/pic.jpg") return MakeReply("200 OK", {"Content-Type: image/jpeg"}, kPicture);
  if (r.target == "/down") return MakeReply("302 Found", {"Location: " + Plain().Url("/page")}, "");
  return MakeReply("200 OK", {}, "<p>secure page</p>");
}

LoopbackServer& Good() {
  static LoopbackServer server(Secure, Ca().Issue("127.0.0.1"));
  return server;
}

LoopbackServer& Plain() {
  static LoopbackServer server([](const RecordedRequest& r) {
    if (r.target == "/up") return MakeReply("302 Found", {"Location: " + Good().Url("/page")}, "");
    if (r.target == "/up-pic")
      return MakeReply("302 Found", {"Location: " + Good().Url("/pic.jpg")}, "");
    return MakeReply("200 OK", {}, "plain page");
  });
  return server;
}

// A certificate the authority signed for another host name.
LoopbackServer& WrongHost() {
  static LoopbackServer server(Secure, Ca().Issue("wrong.example"));
  return server;
}

// A certificate for the right address from an authority nobody trusts.
LoopbackServer& Untrusted() {
  static const TestCa stranger("Stranger CA");
  static LoopbackServer server(Secure, stranger.Issue("127.0.0.1"));
  return server;
}

TEST(HttpsFetchTest, TestServersStand) {
  ASSERT_TRUE(Ca().ok());
  ASSERT_FALSE(CaFile().empty());
  for (LoopbackServer* s : {&Good(), &WrongHost(), &Untrusted(), &Plain()}) EXPECT_NE(s->port(), 0);
  EXPECT_EQ(Good().Url("/x").rfind("https://127.0.0.1:", 0), 0u);
}

TEST(HttpsFetchTest, PageFetcher) {
  struct Case {
    const char* name;
    std::string url;
    Text wantStatus;
    Text wantPage;
  } cases[] = {
      {"page over https", Good().Url("/page"), "200 OK", "<p>secure page</p>"},
      {"certificate for another host", WrongHost().Url("/page"), StatusMessage(711), ""},
      {"untrusted certificate", Untrusted().Url("/page"), StatusMessage(711), ""},
      // Like WinHTTP: the redirect down to http is not followed, and the fetch fails.
      {"https to http refused", Good().Url("/down"), StatusMessage(712), ""},
      {"http to https followed", Plain().Url("/up"), "200 OK", "<p>secure page</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text status;
    EXPECT_EQ(WinHttpFetch(Text(c.url), {.status = &status, .caFile = CaFile()}), c.wantPage);
    EXPECT_EQ(status, c.wantStatus);
  }
  // Without the option the system's store decides, and it does not know the test's authority.
  Text status;
  EXPECT_EQ(WinHttpFetch(Text(Good().Url("/page")), {.status = &status}), Text());
  EXPECT_EQ(status, StatusMessage(711));
}

TEST(HttpsFetchTest, RawFetcher) {
  struct Case {
    const char* name;
    std::string url;
    std::string want;
  } cases[] = {
      {"picture over https", Good().Url("/pic.jpg"), kPicture},
      {"certificate for another host", WrongHost().Url("/pic.jpg"), ""},
      {"untrusted certificate", Untrusted().Url("/pic.jpg"), ""},
      {"https to http refused", Good().Url("/down"), ""},
      {"http to https followed", Plain().Url("/up-pic"), kPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WinInetFetch(Text(c.url), {.caFile = CaFile()}), Bytes(c.want));
  }
  EXPECT_TRUE(WinInetFetch(Text(Good().Url("/pic.jpg"))).empty());  // system store only
}

}  // namespace
}  // namespace gallery
