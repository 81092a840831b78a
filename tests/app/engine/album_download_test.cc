// A whole album saved on the engine's own parts over loopback: every picture whole under its
// box's name, a second run fetching nothing, failures named while the rest is saved, and Esc
// leaving only whole files.

#include "app/engine/album_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/app/engine/test_site.h"
#include "tests/scoped_temp_dir.h"
#include "text/gbk_literal.h"
#include "tools/post_queue.h"
#include "web/disk_cache.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TestSite;

std::string Body(const std::string& id, int box) {
  return "picture " + id + "-" + std::to_string(box);
}

class AlbumDownloadTest : public ::testing::Test {
 protected:
  AlbumDownloadTest() {
    site_.PutAlbum("100", 18);
    site_.PutAlbum("101", 18);
    settings_.site = site_.Site();
    settings_.retry.delays = {20ms, 40ms};
    settings_.base = dir_.path() + "/";
  }

  // Runs a download of album id to its end; the last report.
  AlbumDownloadReport Run(
      const std::string& id, std::optional<KnownAlbum> known = {},
      std::function<void(AlbumDownload&, const AlbumDownloadReport&)> each = nullptr) {
    std::optional<AlbumDownloadReport> last;
    std::shared_ptr<AlbumDownload> download;
    download = AlbumDownload::Start(settings_, Text(id), std::move(known), work_.door(),
                                    [&](const AlbumDownloadReport& report) {
                                      last = report;
                                      if (each && download) each(*download, report);
                                    });
    EXPECT_TRUE(queue_.RunUntil([&] { return last && last->finished; }, 20s));
    return last.value_or(AlbumDownloadReport{});
  }

  int PictureRequests() const {
    int n = 0;
    for (const std::string& t : site_.Targets()) n += t.rfind("/pics/", 0) == 0;
    return n;
  }

  // The files of the album's folder whose name is final, each checked to hold its box's bytes.
  int WholeFiles(const std::string& id) const {
    int whole = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() + "/" + id)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') continue;
      const int box = std::stoi(name.substr(id.size() + 1, 2));
      EXPECT_EQ(name, id + "-" + name.substr(id.size() + 1, 2) + ".jpg");
      EXPECT_EQ(ReadFile(entry.path().string()), Body(id, box)) << name;
      ++whole;
    }
    return whole;
  }

  TestSite site_;
  testing::ScopedTempDir dir_;
  AlbumDownloadSettings settings_;
  PostQueue queue_;
  BackgroundWork work_{queue_.Poster()};
};

TEST_F(AlbumDownloadTest, SavesEveryPictureAndASecondRunFetchesNone) {
  const AlbumDownloadReport first = Run("100");
  EXPECT_TRUE(first.Complete());
  EXPECT_EQ(first.total, 17);
  EXPECT_EQ(first.saved, 17);
  EXPECT_EQ(first.folder, dir_.path() + "/100/");
  EXPECT_EQ(WholeFiles("100"), 17);
  EXPECT_EQ(PictureRequests(), 17);

  const AlbumDownloadReport second = Run("100");
  EXPECT_TRUE(second.Complete());
  EXPECT_EQ(second.saved, 0);
  EXPECT_EQ(second.alreadyThere, 17);
  EXPECT_EQ(second.bytesFetched, 0u);
  EXPECT_EQ(PictureRequests(), 17);  // only the page was asked for again
}

// A large picture waits between its arrival and its save in a file of no name, not in memory,
// and is saved whole; nothing is left where it waited.
TEST_F(AlbumDownloadTest, LargePicturesWaitOnDiskAndAreSavedWhole) {
  testing::ScopedTempDir spool;
  settings_.spoolFolder = spool.path() + "/";
  const std::string large = Body("100", 3) + std::string(kMappedBodyBytes, 'x');
  site_.Put("/pics/100-3.jpg", large);
  const AlbumDownloadReport report = Run("100");
  EXPECT_TRUE(report.Complete());
  EXPECT_EQ(report.saved, 17);
  EXPECT_EQ(ReadFile(dir_.path() + "/100/100-03.jpg"), large);
  EXPECT_TRUE(std::filesystem::is_empty(spool.path()));
}

TEST_F(AlbumDownloadTest, FailuresAreNamedAndTheRestIsSaved) {
  site_.FailNext("/pics/100-5.jpg", {MakeReply("404 Not Found", {}, "gone")});
  const AlbumDownloadReport report = Run("100");
  EXPECT_TRUE(report.finished);
  EXPECT_FALSE(report.Complete());
  EXPECT_EQ(report.saved, 16);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].box.number(), 5);
  EXPECT_EQ(report.failures[0].address.str(), site_.PictureUrl("100-5.jpg"));
  EXPECT_NE(report.failures[0].why.str().find("404"), std::string::npos);
  EXPECT_EQ(WholeFiles("100"), 16);
  // The next run completes the set, fetching only what is missing.
  EXPECT_TRUE(Run("100").Complete());
  EXPECT_EQ(WholeFiles("100"), 17);
  EXPECT_EQ(PictureRequests(), 18);

  const AlbumDownloadReport missing = Run("404");
  EXPECT_TRUE(missing.finished);
  EXPECT_FALSE(missing.pageWhy.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/404"));
}

// What cannot be saved is never reported as saved: an HTML page in place of a picture, an album
// without pictures, a folder that cannot be made (found out before anything is fetched).
TEST_F(AlbumDownloadTest, NothingThatIsNoPictureCountsAsSaved) {
  site_.FailNext("/pics/100-7.jpg",
                 {MakeReply("200 OK", {"Content-Type: text/html"}, "<html>no hotlinking</html>")});
  const AlbumDownloadReport report = Run("100");
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].why, GbkLiteral("不是图片"));
  EXPECT_EQ(WholeFiles("100"), 16);

  site_.Put("/gexing/empty.html", TestSite::AlbumPage({"http://elsewhere.invalid/1.jpg"}));
  const AlbumDownloadReport empty = Run("empty");
  EXPECT_FALSE(empty.Complete());
  EXPECT_EQ(empty.pageWhy, GbkLiteral("相册里没有图片"));

  testing::WriteFile(dir_.path() + "/file", "not a folder");
  settings_.base = dir_.path() + "/file/";
  const int before = PictureRequests();
  const AlbumDownloadReport unwritable = Run("101");
  EXPECT_EQ(unwritable.pageWhy, GbkLiteral("无法写入文件夹"));
  EXPECT_EQ(PictureRequests(), before);
}

TEST_F(AlbumDownloadTest, KnownPicturesAreNotFetchedAgain) {
  KnownAlbum known;
  for (int box = 2; box <= 18; ++box) {
    known.pictures.push_back(
        {*BoxNumber::From(box), Text(site_.PictureUrl("100-" + std::to_string(box) + ".jpg"))});
    if (box % 2 == 0) known.bytes[*BoxNumber::From(box)] = HeldData::InMemory(Body("100", box));
  }
  const AlbumDownloadReport report = Run("100", std::move(known));
  EXPECT_TRUE(report.Complete());
  EXPECT_EQ(report.saved, 17);
  EXPECT_EQ(PictureRequests(), 8);  // the odd boxes
  EXPECT_EQ(site_.Count("/gexing/100.html"), 0);
  EXPECT_EQ(WholeFiles("100"), 17);
}

TEST_F(AlbumDownloadTest, StopLeavesOnlyWholeFiles) {
  site_.SetPictureDelay(200);
  const AlbumDownloadReport report =
      Run("100", {}, [](AlbumDownload& download, const AlbumDownloadReport& r) {
        if (r.saved >= 2) download.Stop();
      });
  EXPECT_TRUE(report.stopped);
  EXPECT_FALSE(report.Complete());
  EXPECT_TRUE(report.failures.empty());  // cancelled fetches are no failures
  EXPECT_LT(report.saved, 17);
  // Saves already handed to the saving lane may still finish; no final name is half written.
  EXPECT_GE(WholeFiles("100"), report.saved);
}

}  // namespace
}  // namespace gallery
