// A picture server's redirects are followed to the picture servers the user named and nowhere
// else: not to another port, another name for the same host, an address with credentials, or a
// scheme-relative one. Nothing may reach the other server, not even a connection.

#include <gtest/gtest.h>

#include "tests/app/engine/engine_fixture.h"
#include "text/gbk_literal.h"

namespace gallery {
namespace {

using testing::kFirstList;
using testing::TestSite;

Reply Redirect(const std::string& status, const std::string& location) {
  return MakeReply(status, {"Location: " + location}, "");
}

class PictureRedirectTest : public testing::EngineFixture {};

TEST_F(PictureRedirectTest, FollowedOnlyToAPictureRoot) {
  LoopbackServer foreign([](const RecordedRequest&) { return MakeReply("200 OK", {}, "stolen"); });
  LoopbackServer second(
      [](const RecordedRequest& r) { return MakeReply("200 OK", {}, "second " + r.target); });
  ASSERT_NE(foreign.port(), 0);
  ASSERT_NE(second.port(), 0);
  const std::string port = std::to_string(foreign.port());
  struct Case {
    const char* status;
    std::string location;
    std::string picture;  // the bytes the box shows; "" when it fails as redirected elsewhere
  } cases[] = {
      {"302 Found", foreign.Url("/x.jpg"), ""},
      {"307 Temporary Redirect", foreign.Url("/x.jpg"), ""},
      {"302 Found", "http://localhost:" + port + "/x.jpg", ""},
      {"307 Temporary Redirect", "http://localhost:" + port + "/x.jpg", ""},
      {"302 Found", "http://user:pw@127.0.0.1:" + port + "/x.jpg", ""},
      {"307 Temporary Redirect", "http://user:pw@127.0.0.1:" + port + "/x.jpg", ""},
      {"302 Found", "//127.0.0.1:" + port + "/x.jpg", ""},
      {"307 Temporary Redirect", "//127.0.0.1:" + port + "/x.jpg", ""},
      // The second picture root, and a relative address on the first one.
      {"302 Found", second.Url("/y.jpg"), "second /y.jpg"},
      {"307 Temporary Redirect", "/pics/moved.jpg", "moved here"},
  };
  std::vector<std::string> sources{site_.PictureUrl("first.jpg")};  // source 1 has no box
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = "/pics/r-" + std::to_string(i) + ".jpg";
    site_.FailNext(path, {Redirect(cases[i].status, cases[i].location)});
    sources.push_back(site_.PictureUrl(path.substr(6)));
  }
  site_.Put("/pics/moved.jpg", "moved here");
  site_.Put(kFirstList, TestSite::ListPage({"r"}));
  site_.Put("/gexing/r.html", TestSite::AlbumPage(sources));
  EngineSettings settings = Settings();
  settings.site.pictureRoots.push_back(Text(second.Url("/")));
  Start(settings);
  ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text("r"); }));

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.status) + " to " + c.location);
    const BoxContent box = controls_.Box(static_cast<int>(i) + 2);
    if (c.picture.empty()) {
      EXPECT_EQ(box.state, BoxState::kFailed);
      EXPECT_EQ(box.why, GbkLiteral("重定向到图片服务器以外"));
    } else {
      ASSERT_EQ(box.state, BoxState::kPicture);
      EXPECT_EQ(box.bytes->view(), c.picture);
    }
    // Asked once: a redirect elsewhere is not worth another try.
    EXPECT_EQ(site_.Count("/pics/r-" + std::to_string(i) + ".jpg"), 1);
  }
  EXPECT_EQ(foreign.connectionsAccepted(), 0);
}

}  // namespace
}  // namespace gallery
