// The album engine over headless controls and a loopback site: start-up, the drop-down, the
// paging rule, what the grid shows, fetching ahead, keeping albums, retries and reloads. The
// test thread plays the window thread: it runs what the workers hand back.

#include "app/engine/album_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/app/engine/engine_fixture.h"
#include "text/gbk_literal.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;
using testing::EngineFixture;
using testing::Ids;
using testing::kFirstList;
using testing::ListPath;
using testing::PictureBody;
using testing::TestSite;

class AlbumEngineTest : public EngineFixture {};

TEST_F(AlbumEngineTest, StartupShowsTheFirstAlbumAndSelectsIt) {
  PutSite(1);
  Start(Settings());
  EXPECT_TRUE(controls_.ButtonDisabled(Button::kPrevious));
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  EXPECT_EQ(site_.Count("/pics/100-1.jpg"), 0);  // source 1 has no box
  ASSERT_EQ(controls_.ComboItems().size(), 25u);
  EXPECT_EQ(controls_.GetCurrentItem(), 0);
  EXPECT_TRUE(controls_.ButtonDisabled(Button::kPrevious));  // nothing before the first album
  EXPECT_EQ(controls_.Status(), GbkLiteral("相册 100"));
}

TEST_F(AlbumEngineTest, EachIdOnceInTheDropDownWhateverTheActivations) {
  PutSite(1);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  for (int i = 0; i < 3; ++i) engine_->WindowActivated();
  EXPECT_EQ(controls_.ComboItems().size(), 25u);
}

TEST_F(AlbumEngineTest, PagingRuleLoadsListPagesAtTheRightRuns) {
  PutSite(1);
  site_.Put(ListPath(2), TestSite::ListPage(Ids(200, 25)));
  site_.Put(ListPath(3), TestSite::ListPage(Ids(300, 25)));
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));

  engine_->NextAlbum();
  EXPECT_EQ(controls_.GetCurrentItem(), 1);
  EXPECT_FALSE(controls_.ButtonDisabled(Button::kPrevious));
  EXPECT_EQ(engine_->AlbumsViewed(), 1);
  for (int run = 2; run <= 23; ++run) engine_->NextAlbum();
  EXPECT_EQ(site_.Count(ListPath(2)), 0);
  engine_->NextAlbum();  // the 24th shows item 24 and makes page 2 due
  EXPECT_EQ(controls_.GetCurrentItem(), 24);
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == 50u; }));
  EXPECT_EQ(site_.Count(ListPath(2)), 1);
  engine_->NextAlbum();  // the 25th shows the first album of page 2
  EXPECT_EQ(controls_.GetComboText(), Text("200"));
  for (int run = 26; run <= 48; ++run) engine_->NextAlbum();
  EXPECT_EQ(site_.Count(ListPath(3)), 0);
  engine_->NextAlbum();  // the 49th
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == 75u; }));
  EXPECT_EQ(site_.Count(ListPath(3)), 1);
  EXPECT_EQ(engine_->AlbumsViewed(), 49);
}

// List page 2 is missing when the 24th run makes it due (404): it stays due, and the step from the
// last album asks for it once more. The site says there is none, so that album is the last:
// "下一页" is greyed out and the status line says so, instead of presses that do nothing. F5 looks
// again; once the page is there, the step goes on to its first album.
TEST_F(AlbumEngineTest, MissingListPageMakesTheLastAlbumUntilF5FindsMore) {
  PutSite();
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  for (int run = 1; run <= 24; ++run) engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return site_.Count(ListPath(2)) == 1 && ShowsAlbum("124"); }));
  EXPECT_FALSE(controls_.ButtonDisabled(Button::kNext));
  engine_->NextAlbum();
  // The button is also disabled while the list page is on its way: the status tells the end.
  ASSERT_TRUE(RunUntil([&] {
    return controls_.ButtonDisabled(Button::kNext) &&
           controls_.Status().view().find(GbkLiteral("最后一个相册").view()) != std::string::npos;
  }));
  // Asked again, unless the first answer was still on its way to the engine: then that one.
  const int asked = site_.Count(ListPath(2));
  EXPECT_TRUE(asked == 1 || asked == 2) << asked;
  EXPECT_EQ(controls_.GetComboText(), Text("124"));
  EXPECT_EQ(engine_->AlbumsViewed(), 24);

  site_.Put(ListPath(2), TestSite::ListPage(Ids(200, 25)));
  site_.PutAlbum("200", 18);
  engine_->ReloadAlbum();
  EXPECT_FALSE(controls_.ButtonDisabled(Button::kNext));
  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("200"); }));
  EXPECT_EQ(controls_.ComboItems().size(), 50u);
  EXPECT_EQ(site_.Count(ListPath(2)), asked + 1);
  EXPECT_EQ(engine_->AlbumsViewed(), 25);
}

// "下一页" from the last album known never does nothing: after a jump there (no runs counted), or
// on a site whose list holds fewer albums than a page, it asks for the next list page at once and
// shows its first album, or says that this album is the last.
class StepFromTheLastAlbumTest : public AlbumEngineTest {
 protected:
  void StepFromLast(int listed, bool secondPage, const std::string& want) {
    site_.Put(kFirstList, TestSite::ListPage(Ids(100, listed)));
    for (const std::string& id : Ids(100, listed)) site_.PutAlbum(id, 18);
    if (secondPage) {
      site_.Put(ListPath(2), TestSite::ListPage(Ids(200, 25)));
      site_.PutAlbum("200", 18);
    }
    Start(Settings());
    ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
    engine_->ChooseAlbum(listed - 1);
    ASSERT_TRUE(RunUntil([&] { return ShowsAlbum(std::to_string(100 + listed - 1)); }));
    engine_->NextAlbum();
    ASSERT_TRUE(RunUntil([&] {
      return ShowsAlbum(want) && (secondPage || controls_.ButtonDisabled(Button::kNext));
    }));
    EXPECT_EQ(site_.Count(ListPath(2)), 1);
  }
};

TEST_F(StepFromTheLastAlbumTest, AfterAJumpGoesOnToTheNextListPage) {
  StepFromLast(25, true, "200");
  EXPECT_EQ(engine_->AlbumsViewed(), 1);
}

TEST_F(StepFromTheLastAlbumTest, ShortListEndsWithTheLastAlbumSaidSo) {
  StepFromLast(3, false, "102");
  EXPECT_NE(controls_.Status().view().find(GbkLiteral("最后一个相册").view()), std::string::npos);
  EXPECT_EQ(engine_->AlbumsViewed(), 0);
}

// A step back while "下一页" waits for the next list page ends the wait: when the page comes, its
// albums join the drop-down, but the window stays where the user went.
TEST_F(StepFromTheLastAlbumTest, StepBackEndsTheWaitForTheNextListPage) {
  site_.FailNext(ListPath(2), {Reply{"", 300}});  // the first answer takes a while, then fails
  site_.Put(ListPath(2), TestSite::ListPage(Ids(200, 25)));
  site_.Put(kFirstList, TestSite::ListPage(Ids(100, 3)));
  for (const std::string& id : Ids(100, 3)) site_.PutAlbum(id, 18);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  engine_->ChooseAlbum(2);
  engine_->NextAlbum();
  engine_->PreviousAlbum();
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == 28u && ShowsAlbum("101"); }));
  EXPECT_EQ(controls_.GetComboText(), Text("101"));
  EXPECT_EQ(engine_->AlbumsViewed(), 0);
}

// A step while the first list page is on its way does nothing: it counts no run and leaves the
// status line as it is.
TEST_F(AlbumEngineTest, StepBeforeTheFirstListPageDoesNothing) {
  PutSite();
  site_.SetPictureDelay(0);
  site_.FailNext(kFirstList, {Reply{"", 300}});  // a slow first answer
  Start(Settings());
  EXPECT_TRUE(controls_.ButtonDisabled(Button::kNext));
  const Text loading = controls_.Status();
  engine_->NextAlbum();
  EXPECT_EQ(controls_.Status(), loading);
  EXPECT_EQ(engine_->AlbumsViewed(), 0);
}

// Start-up without a first list page: the grid stays empty, the window says why, and no album
// page is asked for (not even the empty id's). "下一页" asks for the list page again, and its
// first album is shown once it arrives.
TEST_F(AlbumEngineTest, FailedFirstListPageSaysSoAndIsAskedForAgain) {
  site_.PutAlbum("100", 18);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] {
    return site_.Count(kFirstList) == 1 && !controls_.Status().empty() &&
           controls_.Status().view().find(GbkLiteral("无法").view()) == 0;
  }));
  EXPECT_EQ(controls_.Status().view().find(GbkLiteral("无法打开相册列表").view()), 0u);
  for (int box = kFirstBox; box <= kLastBox; ++box) {
    EXPECT_EQ(controls_.Box(box).state, BoxState::kEmpty);
  }
  site_.Put(kFirstList, TestSite::ListPage(Ids(100, 25)));
  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  EXPECT_EQ(controls_.ComboItems().size(), 25u);
  for (const std::string& t : site_.Targets()) EXPECT_NE(t, "/gexing/.html");
}

// Every box shows this album's picture or nothing, whatever album came before: fewer sources,
// a foreign source skipped ("下一页") or ending the album ("上一页").
TEST_F(AlbumEngineTest, GridShowsOneAlbumOnly) {
  site_.Put(kFirstList, TestSite::ListPage({"100", "few", "foreign", "100b"}));
  site_.PutAlbum("100", 18);
  site_.PutAlbum("few", 10);
  site_.PutAlbum("foreign", 18, 5);
  site_.PutAlbum("100b", 18);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));

  engine_->NextAlbum();  // "few": boxes 11 … 18 are empty, not album 100's
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("few", 10); }));
  for (int box = 11; box <= kLastBox; ++box) EXPECT_EQ(controls_.Box(box).state, BoxState::kEmpty);

  engine_->NextAlbum();  // "foreign" through "下一页": source 5 skipped, the rest shown
  ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text("foreign"); }));
  EXPECT_EQ(controls_.Box(5).state, BoxState::kEmpty);
  for (int box : {2, 4, 6, 18})
    EXPECT_EQ(controls_.GetPicture(box), Bytes(PictureBody("foreign", box)));
  // A box knows where its picture came from ("复制图片地址"); an empty one knows nothing.
  EXPECT_EQ(controls_.Box(6).url, Text(site_.PictureUrl("foreign-6.jpg")));
  EXPECT_EQ(controls_.Box(5).url, Text());

  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100b"); }));
  engine_->PreviousAlbum();  // "foreign" through "上一页": source 5 ends it
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  for (int box = 2; box <= 4; ++box)
    EXPECT_EQ(controls_.GetPicture(box), Bytes(PictureBody("foreign", box)));
  for (int box = 5; box <= kLastBox; ++box) EXPECT_EQ(controls_.Box(box).state, BoxState::kEmpty);
  EXPECT_EQ(site_.Count("/pics/foreign-5.jpg"), 0);
}

// Quick steps while pictures are slow: the last album ends on screen, whole, and the grid never
// shows a picture of another album on the way (checked after every result).
TEST_F(AlbumEngineTest, QuickStepsEndOnTheLastAlbum) {
  PutSite(5);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  site_.SetPictureDelay(200);
  engine_->NextAlbum();
  queue_.RunUntil([] { return false; }, 50ms);
  engine_->NextAlbum();
  engine_->NextAlbum();
  EXPECT_EQ(engine_->ShownAlbum(), Text("103"));
  EXPECT_EQ(controls_.GetComboText(), Text("103"));
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("103"); }));
}

// An album seen a moment ago comes back from memory at once, without a request; F5 fetches it
// again from the site, showing what it has until the new answers arrive.
TEST_F(AlbumEngineTest, KeptAlbumsShowAtOnceAndF5FetchesAgain) {
  PutSite(3);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("101"); }));
  const int requests = site_.RequestCount();
  engine_->PreviousAlbum();
  EXPECT_TRUE(ShowsAlbum("100"));  // before any worker ran
  EXPECT_EQ(site_.RequestCount(), requests);

  engine_->ReloadAlbum();
  EXPECT_EQ(controls_.Box(2).state, BoxState::kPicture);
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100") && site_.Count("/pics/100-2.jpg") == 2; }));
  EXPECT_EQ(site_.Count("/gexing/100.html"), 2);
}

// Once the album on screen is whole, the one "下一页" shows next is fetched ahead, and then
// shown without a request. A fetch ahead that is no longer next is dropped.
TEST_F(AlbumEngineTest, NextAlbumIsFetchedAheadOnceTheShownOneIsWhole) {
  PutSite(5);
  Start(Settings(true));
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  ASSERT_TRUE(RunUntil([&] { return site_.Count("/pics/101-18.jpg") == 1; }));
  ASSERT_TRUE(RunUntil([&] {
    const StoredAlbum* ahead = engine_->Store().Find(Text("101"));
    return ahead && ahead->Whole(false);
  }));
  engine_->NextAlbum();
  EXPECT_TRUE(ShowsAlbum("101"));
  // Shown from what was fetched ahead: its page and pictures were asked for once. (The album after
  // it is fetched ahead at once, so the site may hear of that one meanwhile.)
  EXPECT_EQ(site_.Count("/gexing/101.html"), 1);
  for (int box = kFirstBox; box <= kLastBox; ++box) {
    EXPECT_EQ(site_.Count("/pics/101-" + std::to_string(box) + ".jpg"), 1);
  }

  // Album 102 is fetched ahead, slowly; choosing album 104 drops it.
  site_.SetPictureDelay(300);
  ASSERT_TRUE(RunUntil([&] { return engine_->AheadAlbum() == Text("102"); }));
  engine_->ChooseAlbum(4);
  EXPECT_EQ(engine_->AheadAlbum(), std::nullopt);
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("104"); }));
  EXPECT_LT(site_.Count("/pics/102-18.jpg") + site_.Count("/pics/102-17.jpg"), 2);
}

// Fetching ahead costs the site at most one album beyond the albums the user looked at, and
// stepping back costs nothing.
TEST_F(AlbumEngineTest, FetchingAheadCostsAtMostOneAlbumMore) {
  PutSite(25);
  Start(Settings(true));
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  for (int run = 1; run <= 10; ++run) {
    engine_->NextAlbum();
    const std::string id = std::to_string(100 + run);
    ASSERT_TRUE(RunUntil([&] { return ShowsAlbum(id); })) << id;
  }
  for (int run = 1; run <= 5; ++run) engine_->PreviousAlbum();
  queue_.RunUntil([] { return false; }, 500ms);  // whatever is still on its way
  const int viewed = 11, perAlbum = 18, listPages = 1;
  EXPECT_LE(site_.RequestCount(), listPages + (viewed + 1) * perAlbum);
}

TEST_F(AlbumEngineTest, TransientFailuresAreTriedAgain) {
  PutSite(1);
  site_.FailNext("/pics/100-3.jpg", {MakeReply("503 Service Unavailable", {}, "busy")});
  site_.FailNext("/pics/100-4.jpg", {Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"}});
  site_.FailNext("/pics/100-5.jpg", {MakeReply("503 Service Unavailable", {}, ""),
                                     MakeReply("503 Service Unavailable", {}, ""),
                                     MakeReply("503 Service Unavailable", {}, "")});
  site_.FailNext("/pics/100-6.jpg", {MakeReply("404 Not Found", {}, "gone")});
  site_.FailNext("/pics/100-7.jpg", {MakeReply("429 Too Many Requests", {"Retry-After: 1"}, "")});
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text("100"); }));
  EXPECT_EQ(controls_.GetPicture(3), Bytes(PictureBody("100", 3)));  // 503 once
  EXPECT_EQ(controls_.GetPicture(4), Bytes(PictureBody("100", 4)));  // cut body, not kept
  EXPECT_EQ(controls_.GetPicture(7), Bytes(PictureBody("100", 7)));  // after its Retry-After
  EXPECT_EQ(site_.Count("/pics/100-5.jpg"), 3);                      // three tries, then failed
  EXPECT_EQ(controls_.Box(5).state, BoxState::kFailed);
  EXPECT_EQ(controls_.Box(5).why, GbkLiteral("服务器错误 503"));
  EXPECT_EQ(site_.Count("/pics/100-6.jpg"), 1);  // a 404 is not tried again
  EXPECT_EQ(controls_.Box(6).state, BoxState::kFailed);
  EXPECT_TRUE(controls_.GetPicture(6).empty());
  EXPECT_NE(controls_.Status().view().find(GbkLiteral("2 张图片未能载入").view()),
            std::string_view::npos);

  engine_->ReloadAlbum();  // F5 tries the failed ones again
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
}

// A server that answers a picture's address with a page of its own ("no hotlinking", status 200)
// sent no picture: the box says so instead of offering the page to be saved as a picture, and
// the answer is not asked for again. A picture the server labels as one still shows.
TEST_F(AlbumEngineTest, AnswerThatIsPlainlyNoPictureFailsItsBox) {
  PutSite(1);
  site_.FailNext("/pics/100-3.jpg", {MakeReply("200 OK", {"Content-Type: text/html; charset=utf-8"},
                                               "<html>no</html>")});
  site_.FailNext("/pics/100-4.jpg",
                 {MakeReply("200 OK", {"Content-Type: application/json"}, "{}")});
  site_.FailNext("/pics/100-5.jpg",
                 {MakeReply("200 OK", {"Content-Type: image/jpeg"}, PictureBody("100", 5))});
  site_.FailNext("/pics/100-6.jpg", {MakeReply("200 OK", {"Content-Type: image/jpeg"},
                                               "\r\n<!DOCTYPE html><html>no</html>")});
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text("100"); }));
  for (int box : {3, 4, 6}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(controls_.Box(box).state, BoxState::kFailed);
    EXPECT_EQ(controls_.Box(box).why, GbkLiteral("不是图片"));
    EXPECT_TRUE(controls_.GetPicture(box).empty());
  }
  EXPECT_EQ(site_.Count("/pics/100-3.jpg"), 1);
  EXPECT_EQ(controls_.GetPicture(5), Bytes(PictureBody("100", 5)));
}

TEST_F(AlbumEngineTest, FailedAlbumPageClearsTheGridAndSaysSo) {
  PutSite(2);
  site_.FailNext("/gexing/101.html", {MakeReply("404 Not Found", {}, "no")});
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return Settled(); }));
  for (int box = kFirstBox; box <= kLastBox; ++box) {
    EXPECT_EQ(controls_.Box(box).state, BoxState::kEmpty) << box;
  }
  EXPECT_EQ(controls_.Status(), GbkLiteral("无法打开相册 101: 服务器拒绝 404 (F5 重试)  ") +
                                    site_.Site().siteRoot + "/gexing/101.html");
  engine_->ReloadAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("101"); }));
}

TEST_F(AlbumEngineTest, ChoosingAnAlbumShowsItAndStepsGoOnFromThere) {
  PutSite(8);
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  engine_->ChooseAlbum(5);
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("105"); }));
  EXPECT_FALSE(controls_.ButtonDisabled(Button::kPrevious));
  engine_->NextAlbum();
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("106"); }));
  EXPECT_EQ(engine_->AlbumsViewed(), 1);  // choosing is not a "下一页" run
  engine_->ChooseAlbum(0);
  EXPECT_TRUE(controls_.ButtonDisabled(Button::kPrevious));
}

// With one connection per host and nothing fetched ahead, the site sees the requests one after
// another in the order the album logic makes them: list page, album page, its pictures in
// source order, and list page 2 after the 24th run's album.
TEST_F(AlbumEngineTest, OneConnectionAndNoPrefetchKeepTheOrderOfRequests) {
  PutSite(25);
  site_.Put(ListPath(2), TestSite::ListPage(Ids(200, 25)));
  Start(Settings(false, 1));
  ASSERT_TRUE(RunUntil([&] { return ShowsAlbum("100"); }));
  for (int run = 1; run <= 24; ++run) {
    engine_->NextAlbum();
    const std::string id = std::to_string(100 + run);
    ASSERT_TRUE(RunUntil([&] { return ShowsAlbum(id); })) << id;
  }
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == 50u; }));
  std::vector<std::string> want = {kFirstList};
  for (int album = 100; album <= 124; ++album) {
    want.push_back("/gexing/" + std::to_string(album) + ".html");
    for (int n = 2; n <= 18; ++n)
      want.push_back("/pics/" + std::to_string(album) + "-" + std::to_string(n) + ".jpg");
  }
  want.push_back(ListPath(2));
  EXPECT_EQ(site_.Targets(), want);
  EXPECT_EQ(site_.Connections(), 1);
}

}  // namespace
}  // namespace gallery
