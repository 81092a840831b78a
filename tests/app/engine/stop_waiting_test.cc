// A page that never comes: a server (or a proxy) that takes the request and stays silent. The
// window is told it waits, the status names the address and the proxy, Esc (StopWaiting) ends the
// fetch at once, and F5 asks again.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/engine/engine_fixture.h"
#include "text/gbk_literal.h"
#include "web/process_proxy.h"

namespace gallery {
namespace {

using testing::kFirstList;

// Far longer than the test: only a cancelled fetch ends before it.
const Reply kSilent{"", 600000};

struct SilentCase {
  const char* name;
  const char* silentPath;  // on the site; none: the proxy is silent
  const char* page;        // "相册列表" or "相册 100"
  const char* waiting;     // what the status says meanwhile, before the address
};

class StopWaitingTest : public testing::EngineFixture,
                        public ::testing::WithParamInterface<SilentCase> {
 protected:
  void TearDown() override { SetProcessProxy({}); }
};

TEST_P(StopWaitingTest, SilentPageIsNamedStoppedAndAskedForAgain) {
  const SilentCase& c = GetParam();
  LoopbackServer silentProxy([](const RecordedRequest&) { return kSilent; });
  ASSERT_NE(silentProxy.port(), 0);
  const bool viaProxy = c.silentPath == nullptr;
  const std::string proxyUrl = silentProxy.Url("");
  site_.Put(kFirstList, testing::TestSite::ListPage({"100"}));
  site_.PutAlbum("100", 2);
  if (!viaProxy) site_.FailNext(c.silentPath, {kSilent});
  SetProcessProxy(viaProxy ? ProcessProxy{ProcessProxy::Mode::kAddress, proxyUrl}
                           : ProcessProxy{ProcessProxy::Mode::kDirect, ""});
  Start(Settings());
  const std::string path = viaProxy ? kFirstList : c.silentPath;
  const Text where = "  " + site_.Site().siteRoot + Text(path) +
                     (viaProxy ? GbkLiteral(", 经代理 ") + Text(proxyUrl) : Text());
  const auto asked = [&] {
    return viaProxy ? static_cast<int>(silentProxy.requests().size()) : site_.Count(path);
  };
  ASSERT_TRUE(RunUntil([&] { return asked() == 1 && controls_.Waiting(); }));
  EXPECT_EQ(controls_.Status(), GbkLiteral(c.waiting) + where);

  engine_->StopWaiting();
  const Text stopped =
      GbkLiteral("已停止打开") + GbkLiteral(c.page) + GbkLiteral(" (F5 重试)") + where;
  EXPECT_FALSE(controls_.Waiting());
  EXPECT_EQ(controls_.Status(), stopped);
  // The fetch was ended, not left to time out, and no other took its place.
  ASSERT_TRUE(RunUntil([&] { return engine_->FetchesUnderWay() == 0; }));
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(controls_.Status(), stopped);

  SetProcessProxy({ProcessProxy::Mode::kDirect, ""});
  engine_->ReloadAlbum();
  EXPECT_TRUE(controls_.Waiting());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100", 2); }));
  EXPECT_FALSE(controls_.Waiting());
  EXPECT_EQ(site_.Count(path), viaProxy ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, StopWaitingTest,
    ::testing::Values(
        SilentCase{"FirstListPage", "/gexingqqziyuan/touxiang/", "相册列表", "正在打开相册列表…"},
        SilentCase{"AlbumPage", "/gexing/100.html", "相册 100", "正在打开相册 100…"},
        SilentCase{"FirstListPageThroughAProxy", nullptr, "相册列表", "正在打开相册列表…"}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gallery
