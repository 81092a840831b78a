// What each fault of a picture server becomes in the window: the box's state, the reason it
// gives, and how often the picture was asked for. Only faults that may pass are tried again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/engine/engine_fixture.h"
#include "tests/web/fault_routes.h"
#include "text/gbk_literal.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;
using testing::EngineFixture;
using testing::PictureBody;

const std::string kCut = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort";
const std::string kHeadOnly = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n";
const std::string kStalled = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nxx";

// Header lines as long as real sites send them (a long policy, many cookies): 6 KB in all.
std::vector<std::string> LongHeaders() {
  std::vector<std::string> lines{"Content-Security-Policy: default-src 'self'; img-src " +
                                 std::string(3000, 'a')};
  for (int i = 0; i < 30; ++i)
    lines.push_back("Set-Cookie: c" + std::to_string(i) + "=" + std::string(90, 'v'));
  return lines;
}

struct FaultCase {
  const char* name;
  std::vector<Reply> replies;  // the first answers for the box's picture, one per request
  BoxState state;
  const char* why;  // GBK text the box gives, for a failed one
  int requests;     // how often the picture was asked for, at least (exactly, when once)
};

class FetchFaultsTest : public EngineFixture {};

TEST_F(FetchFaultsTest, EachFaultSaysWhatHappenedAndOnlyTransientOnesAreTriedAgain) {
  const FaultCase cases[] = {
      // A server that takes the request and says nothing. (One that closes the connection before
      // its headers are whole is sent the request again by libcurl itself, on a new connection,
      // so its count is libcurl's to decide.)
      {"no answer", std::vector<Reply>(3, Reply{"", 3000}), BoxState::kFailed, "服务器未响应", 3},
      {"reset in the body",
       {Reply{kCut}, Reply{kCut}, Reply{kCut}},
       BoxState::kFailed,
       "连接中断, 数据不全",
       3},
      {"stalled body",
       {Reply{kStalled, 3000}, Reply{kStalled, 3000}, Reply{kStalled, 3000}},
       BoxState::kFailed,
       "连接中断, 数据不全",
       3},
      {"404", {MakeReply("404 Not Found", {}, "gone")}, BoxState::kFailed, "服务器拒绝 404", 1},
      {"500 three times",
       {MakeReply("500 Oops", {}, "x"), MakeReply("500 Oops", {}, "x"),
        MakeReply("500 Oops", {}, "x")},
       BoxState::kFailed,
       "服务器错误 500",
       3},
      {"429 with Retry-After, then the picture",
       {MakeReply("429 Too Many Requests", {"Retry-After: 1"}, "")},
       BoxState::kPicture,
       "",
       2},
      {"503 with a Retry-After too long to wait, then the picture",
       {MakeReply("503 Busy", {"Retry-After: 4294977"}, "")},
       BoxState::kPicture,
       "",
       2},
      {"6 KB of headers",
       {MakeReply("200 OK", LongHeaders(), PictureBody("100", 9))},
       BoxState::kPicture,
       "",
       1},
  };
  const int count = static_cast<int>(std::size(cases));
  site_.Put(testing::kFirstList, testing::TestSite::ListPage({"100"}));
  site_.PutAlbum("100", count + 1);
  for (int i = 0; i < count; ++i) {
    site_.FailNext("/pics/100-" + std::to_string(i + 2) + ".jpg", cases[i].replies);
  }
  EngineSettings settings = Settings();
  settings.pictureTimeouts = {1s, 500ms};
  Start(settings);
  ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text("100"); }));
  for (int i = 0; i < count; ++i) {
    const FaultCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const int box = i + 2;
    const BoxContent shown = controls_.Box(box);
    EXPECT_EQ(shown.state, c.state);
    if (c.state == BoxState::kFailed) {
      EXPECT_EQ(shown.why, GbkLiteral(c.why));
    } else {
      ASSERT_TRUE(shown.bytes);
      EXPECT_EQ(shown.bytes->view(), PictureBody("100", box));
    }
    // Three tries for a fault that may pass (libcurl may add a resend of its own), one for any
    // other.
    const int requests = site_.Count("/pics/100-" + std::to_string(box) + ".jpg");
    if (c.requests == 1) {
      EXPECT_EQ(requests, 1);
    } else {
      EXPECT_GE(requests, c.requests);
    }
  }
}

// A picture server that refuses connections may come back and is tried again; an address that
// cannot be made into a request sends nothing and is not.
class UnreachablePicturesTest : public EngineFixture {
 protected:
  BoxContent ShownWithPictureRoot(const std::string& root) {
    site_.Put(testing::kFirstList, testing::TestSite::ListPage({"100"}));
    site_.Put("/gexing/100.html", testing::TestSite::AlbumPage({root + "1.jpg", root + "2.jpg"}));
    EngineSettings settings = Settings();
    settings.site.pictureRoots = {Text(root)};
    Start(settings);
    EXPECT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text("100"); }));
    return controls_.Box(2);
  }
};

TEST_F(UnreachablePicturesTest, RefusedConnectionIsSaidSo) {
  const BoxContent box =
      ShownWithPictureRoot("http://127.0.0.1:" + std::to_string(testing::DeadPort()) + "/");
  EXPECT_EQ(box.state, BoxState::kFailed);
  EXPECT_EQ(box.why, GbkLiteral("无法连接服务器"));
}

TEST_F(UnreachablePicturesTest, AddressThatCannotBeMadeIsNoServerFault) {
  const BoxContent box = ShownWithPictureRoot("http://bad host/");
  EXPECT_EQ(box.state, BoxState::kFailed);
  EXPECT_EQ(box.why, GbkLiteral("地址无效"));
}

}  // namespace
}  // namespace gallery
