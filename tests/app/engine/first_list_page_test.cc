// A first list page that came but cannot be read as one never leaves a silent, empty window: the
// status line names the page, and F5 asks for it again. A page compressed unasked is read.

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/app/engine/engine_fixture.h"
#include "text/gbk_literal.h"
#include "web/winhttp_fetch.h"

namespace gallery {
namespace {

using testing::Ids;
using testing::kFirstList;
using testing::TestSite;
using namespace std::chrono_literals;

// text as the given zlib format: windowBits 31 is gzip, 15 zlib's own ("deflate" in HTTP).
std::string Compressed(const std::string& text, int windowBits) {
  z_stream z{};
  std::string out(compressBound(text.size()) + 32, '\0');
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return "";
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
  out.resize(z.total_out);
  deflateEnd(&z);
  return done ? out : "";
}

// Each case starts an engine of its own on the fixture's site, whose first list page it sets.
class FirstListPageTest : public testing::EngineFixture {
 protected:
  struct Window {
    HeadlessControls controls;
    PostQueue queue;
    BackgroundWork work{queue.Poster()};
    std::unique_ptr<AlbumEngine> engine;
  };

  std::unique_ptr<Window> Open() {
    auto window = std::make_unique<Window>();
    window->engine = std::make_unique<AlbumEngine>(window->controls, Settings(), window->work);
    window->engine->HandleWindowCreated();
    return window;
  }

  static bool RunUntil(Window& w, const std::function<bool()>& done) {
    return w.queue.RunUntil(done, 10s);
  }

  static bool ShowsFirstAlbum(Window& w) {
    return w.controls.ComboItems().size() == 2u &&
           w.controls.GetPicture(2) == Bytes(std::string("picture 100-2"));
  }
};

TEST_F(FirstListPageTest, WithoutAlbumsNamesTheAddressAndF5AsksAgain) {
  for (const std::string& id : Ids(100, 2)) site_.PutAlbum(id, 18);
  const Text said = GbkLiteral("相册列表里没有相册: ") + site_.Site().siteRoot + Text(kFirstList);
  struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"other markup", "<html><body><a href=\"/album/100\">100</a></body></html>"},
      {"a page of the site's charset without links",
       "<html><head><meta charset=\"gb2312\"></head><body></body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site_.Put(kFirstList, c.page);
    const int asked = site_.Count(kFirstList);
    const std::unique_ptr<Window> w = Open();
    ASSERT_TRUE(RunUntil(*w, [&] { return w->controls.Status() == said; }))
        << w->controls.Status().str();
    EXPECT_TRUE(w->controls.ComboItems().empty());
    EXPECT_EQ(site_.Count("/gexing/.html"), 0);

    site_.Put(kFirstList, TestSite::ListPage(Ids(100, 2)));
    w->engine->ReloadAlbum();
    ASSERT_TRUE(RunUntil(*w, [&] { return ShowsFirstAlbum(*w); }));
    EXPECT_EQ(site_.Count(kFirstList), asked + 2);
  }
}

// Sent compressed though the request asked for no such thing: read as the page it stands for, or,
// in an encoding that cannot be undone, refused with a reason and not asked for again.
TEST_F(FirstListPageTest, CompressedUnaskedIsReadOrRefused) {
  for (const std::string& id : Ids(100, 2)) site_.PutAlbum(id, 18);
  const std::string list = TestSite::ListPage(Ids(100, 2));
  struct Case {
    const char* encoding;
    std::string body;
    bool read;
  } cases[] = {
      {"gzip", Compressed(list, 31), true},
      {"deflate", Compressed(list, 15), true},
      {"x-packed", list, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    ASSERT_FALSE(c.body.empty());
    // Only the first answer is the compressed page; the plain one is not on the site.
    site_.FailNext(kFirstList,
                   {MakeReply("200 OK", {std::string("Content-Encoding: ") + c.encoding}, c.body)});
    const int asked = site_.Count(kFirstList);
    const std::unique_ptr<Window> w = Open();
    if (c.read) {
      ASSERT_TRUE(RunUntil(*w, [&] { return ShowsFirstAlbum(*w); }));
    } else {
      const Text refused =
          GbkLiteral("无法打开相册列表: 服务器发来无法解开的压缩内容 (F5 重试)  ") +
          site_.Site().siteRoot + Text(kFirstList);
      ASSERT_TRUE(RunUntil(*w, [&] { return w->controls.Status() == refused; }))
          << w->controls.Status().str();
    }
    EXPECT_EQ(site_.Count(kFirstList), asked + 1);
  }
}

// A page beyond the page cap is refused as too large, and so is a small compressed body that
// would unpack beyond it.
TEST_F(FirstListPageTest, BeyondThePageCapIsTooLarge) {
  const std::string list = TestSite::ListPage(Ids(100, 2)) + std::string(kMaxPageBytes, ' ');
  const Text refused = GbkLiteral("无法打开相册列表: 内容过大 (F5 重试)  ") +
                       site_.Site().siteRoot + Text(kFirstList);
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "gzip" : "plain");
    const std::string body = compressed ? Compressed(list, 31) : list;
    ASSERT_LT(body.size(), compressed ? kMaxPageBytes / 100 : kMaxPageBytes * 2);
    site_.FailNext(
        kFirstList,
        {MakeReply("200 OK", {compressed ? "Content-Encoding: gzip" : "X-Plain: 1"}, body)});
    const int asked = site_.Count(kFirstList);
    const std::unique_ptr<Window> w = Open();
    ASSERT_TRUE(RunUntil(*w, [&] { return w->controls.Status() == refused; }))
        << w->controls.Status().str();
    EXPECT_TRUE(w->controls.ComboItems().empty());
    EXPECT_EQ(site_.Count(kFirstList), asked + 1);
  }
}

}  // namespace
}  // namespace gallery
