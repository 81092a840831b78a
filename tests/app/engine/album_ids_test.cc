// Album ids in any script, and ids holding address syntax, each reach their own album page: the
// drop-down gets one item per id, and the page asked for is the one a browser would ask for.

#include <gtest/gtest.h>

#include "tests/app/engine/engine_fixture.h"
#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;
using testing::kFirstList;
using testing::TestSite;

TEST(AlbumPageUrlTest, AddressSyntaxInAnIdIsEncoded) {
  const GallerySite site{"http://g.example", {"http://p.example/"}};
  EXPECT_EQ(AlbumPageUrl(site, Text("a?b#c/d")),
            Text("http://g.example/gexing/a%3Fb%23c%2Fd.html"));
  EXPECT_EQ(AlbumPageUrl(site, G("中文")), Text("http://g.example/gexing/") + G("中文") + ".html");
}

class AlbumIdsTest : public testing::EngineFixture {};

TEST_F(AlbumIdsTest, EveryIdHasItsOwnItemAndPage) {
  struct Case {
    const char* id;      // as the UTF-8 list page writes it
    Text item;           // the drop-down's item
    const char* target;  // the album page asked for
  } cases[] = {
      {"한국", Text("%ED%95%9C%EA%B5%AD"), "/gexing/%ED%95%9C%EA%B5%AD.html"},
      {"서울", Text("%EC%84%9C%EC%9A%B8"), "/gexing/%EC%84%9C%EC%9A%B8.html"},
      {"Ελλάδα", G("Ελλ") + "%CE%AC" + G("δα"),
       "/gexing/%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1.html"},
      {"a?b", Text("a?b"), "/gexing/a%3Fb.html"},
      {"a#b", Text("a#b"), "/gexing/a%23b.html"},
      {"a/b", Text("a/b"), "/gexing/a%2Fb.html"},
      {"中文", G("中文"), "/gexing/%E4%B8%AD%E6%96%87.html"},
      {"plain7", Text("plain7"), "/gexing/plain7.html"},
  };
  std::string list = "<html><head><meta charset=\"utf-8\"></head><body><ul>\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    list += std::string("<li> <a href=\"/gexing/") + cases[i].id + ".html\" title=\"x\">x</a>\r\n";
    const std::string picture = "id" + std::to_string(i) + "-2.jpg";
    site_.Put(cases[i].target,
              TestSite::AlbumPage({site_.PictureUrl("1.jpg"), site_.PictureUrl(picture)}));
    site_.Put("/pics/" + picture, "pic " + std::to_string(i));
  }
  site_.Put(kFirstList, list + "</ul></body></html>");
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == std::size(cases); }));

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(controls_.ComboItems()[i], c.item);
    engine_->ChooseAlbum(static_cast<int>(i));
    ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == c.item; }));
    EXPECT_EQ(controls_.GetPicture(2), Bytes("pic " + std::to_string(i)));
    EXPECT_GE(site_.Count(c.target), 1);
  }
  // Nothing went to an address cut short at an id's "?", "#" or "/".
  for (const std::string& target : site_.Targets()) {
    if (target.rfind("/gexing/", 0) != 0) continue;
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&target](const Case& c) {
      return target == c.target;
    })) << target;
  }
}

}  // namespace
}  // namespace gallery
