// A site that serves hostile pages and pictures: the album engine must come back with its memory
// bounded and the boxes in a sound state.

#include <gtest/gtest.h>

#include "app/picture_decoder.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/picture_fixtures.h"

namespace gallery {
namespace {

using testing::Ids;
using testing::kFirstList;
using testing::TestSite;

class HostileSiteTest : public testing::EngineFixture {
 protected:
  // Serves a list page that names only id, along with that album's page, and starts the engine. It
  // waits until the engine has settled showing that album, so the tests read controls_ only after
  // this returns.
  void ShowOnly(const std::string& id, const std::string& page) {
    site_.Put(kFirstList, TestSite::ListPage({id}));
    site_.Put("/gexing/" + id + ".html", page);
    Start(Settings());
    ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text(id); }));
  }
};

TEST_F(HostileSiteTest, OneLineMegabyteOfSourceStarts) {
  // Repeats an opening src=" and a picture address with no closing quote until the page reaches 1
  // << 20 = 1048576 bytes, so no source on it is ever closed.
  std::string page;
  while (page.size() < (1 << 20)) page += "src=\"" + site_.PictureUrl("x.jpg");
  ShowOnly("flood", page);
  EXPECT_EQ(controls_.PicturesSet(), 0);
  for (int box = kFirstBox; box <= kLastBox; ++box)
    EXPECT_EQ(controls_.Box(box).state, BoxState::kEmpty);
}

TEST_F(HostileSiteTest, ListPageOfAHundredThousandLinks) {
  // Ids(0, 100000) gives 100000 ids, and the last of them is "99999"; the combo must list every
  // one of them, ending with that id.
  site_.Put(kFirstList, TestSite::ListPage(Ids(0, 100000)));
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == 100000u; }));
  EXPECT_EQ(controls_.ComboItems().back(), Text("99999"));
}

TEST_F(HostileSiteTest, SourcesWithCarriageReturnsAndVeryLongAddresses) {
  std::vector<std::string> addresses;
  for (int n = 1; n <= 18; ++n) {
    std::string address = site_.PictureUrl(std::to_string(n) + ".jpg");
    // Even n get a carriage return and a query: 2.jpg gets 10 'a's and 4.jpg gets 200000, while
    // the nine odd addresses stay plain.
    if (n % 2 == 0) address += "\r?x=" + std::string(n == 4 ? 200000 : 10, 'a');
    addresses.push_back(address);
  }
  ShowOnly("odd", TestSite::AlbumPage(addresses));
  for (int box = kFirstBox; box <= kLastBox; ++box) {
    EXPECT_NE(controls_.Box(box).state, BoxState::kLoading) << box;  // every source was tried
  }
  for (const std::string& target : site_.Targets()) {
    EXPECT_EQ(target.find('\r'), std::string::npos);  // never a raw CR on the wire
  }
}

TEST_F(HostileSiteTest, HostilePicturesAreKeptButNotDecoded) {
  site_.Put("/pics/huge.jpg", testing::JpegHeaderOnly(65500, 65500));
  site_.Put("/pics/scans.jpg", testing::JpegWithScans(3000));
  ShowOnly("bad", TestSite::AlbumPage({site_.PictureUrl("1.jpg"), site_.PictureUrl("huge.jpg"),
                                       site_.PictureUrl("scans.jpg")}));
  // The bytes are kept even when they cannot be decoded: box 2 holds exactly the 65500 × 65500
  // header, yet its decoded picture is empty, as is the picture with 3000 scans.
  EXPECT_EQ(controls_.GetPicture(2), Bytes(testing::JpegHeaderOnly(65500, 65500)));
  for (int box : {2, 3}) {
    ASSERT_EQ(controls_.Box(box).state, BoxState::kPicture) << box;
    EXPECT_TRUE(controls_.Box(box).picture->empty()) << box;
  }
}

}  // namespace
}  // namespace gallery
