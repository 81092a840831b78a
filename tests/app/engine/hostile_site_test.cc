// A site that serves hostile pages and pictures: the album engine must come back with its memory
// bounded and the boxes in a sound state.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "app/pictures/picture_decoder.h"
#include "tests/app/engine/engine_fixture.h"
#include "tests/app/engine/test_site.h"
#include "tests/app/pictures/picture_fixtures.h"
#include "text/gbk_literal.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

using testing::Ids;
using testing::kFirstList;
using testing::TestSite;
using namespace std::chrono_literals;

class HostileSiteTest : public testing::EngineFixture {
 protected:
  void ShowOnly(const std::string& id, const std::string& page) {
    site_.Put(kFirstList, TestSite::ListPage({id}));
    site_.Put("/gexing/" + id + ".html", page);
    Start(Settings());
    ASSERT_TRUE(RunUntil([&] { return Settled() && engine_->ShownAlbum() == Text(id); }));
  }
};

TEST_F(HostileSiteTest, OneLineMegabyteOfSourceStarts) {
  std::string page;
  while (page.size() < (1 << 20)) page += "src=\"" + site_.PictureUrl("x.jpg");
  ShowOnly("flood", page);
  EXPECT_EQ(controls_.PicturesSet(), 0);
  for (int box = kFirstBox; box <= kLastBox; ++box)
    EXPECT_EQ(controls_.Box(box).state, BoxState::kEmpty);
}

TEST_F(HostileSiteTest, ListPageOfAHundredThousandLinks) {
  site_.Put(kFirstList, TestSite::ListPage(Ids(0, 100000)));
  Start(Settings());
  ASSERT_TRUE(RunUntil([&] { return controls_.ComboItems().size() == 100000u; }));
  EXPECT_EQ(controls_.ComboItems().back(), Text("99999"));
}

TEST_F(HostileSiteTest, SourcesWithCarriageReturnsAndVeryLongAddresses) {
  std::vector<std::string> addresses;
  for (int n = 1; n <= 18; ++n) {
    std::string address = site_.PictureUrl(std::to_string(n) + ".jpg");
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
  EXPECT_EQ(controls_.GetPicture(2), Bytes(testing::JpegHeaderOnly(65500, 65500)));
  for (int box : {2, 3}) {
    ASSERT_EQ(controls_.Box(box).state, BoxState::kPicture) << box;
    EXPECT_TRUE(controls_.Box(box).picture->empty()) << box;
  }
}

// A zero byte early in a page must not hide the rest of it, whatever charset the page declares:
// the album list still fills and the album still shows.
TEST_F(HostileSiteTest, ZeroByteInAPageDoesNotCutIt) {
  struct Case {
    const char* name;
    const char* charset;  // declared in the page's <meta>
  } cases[] = {{"GBK page", "gb2312"}, {"UTF-8 page", "utf-8"}, {"windows-1252 page", "latin1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string meta = std::string("<meta charset=\"") + c.charset + "\">";
    const auto withZero = [&meta](std::string page) {
      page.replace(page.find("<html>"), 6, std::string("<html>\0", 7));
      const std::size_t old = page.find("<meta charset=\"gb2312\">");
      if (old != std::string::npos) page.replace(old, 23, meta);
      return page;
    };
    site_.Put(kFirstList, withZero(TestSite::ListPage({"501", "502", "503"})));
    site_.PutAlbum("501", 4);
    site_.Put("/gexing/501.html", withZero("<html><head>" + meta + "</head><body>\r\n" +
                                           TestSite::AlbumPage({site_.PictureUrl("501-1.jpg"),
                                                                site_.PictureUrl("501-2.jpg"),
                                                                site_.PictureUrl("501-3.jpg")})));
    HeadlessControls controls;
    PostQueue queue;
    BackgroundWork work(queue.Poster());
    AlbumEngine engine(controls, Settings(), work);
    engine.HandleWindowCreated();
    EXPECT_TRUE(queue.RunUntil(
        [&] {
          return controls.GetPicture(2) == Bytes(std::string("picture 501-2")) &&
                 controls.GetPicture(3) == Bytes(std::string("picture 501-3"));
        },
        10s));
    EXPECT_EQ(controls.ComboItems(), (std::vector<Text>{"501", "502", "503"}));
    EXPECT_EQ(controls.GetPicture(2), Bytes(std::string("picture 501-2")));
    EXPECT_EQ(site_.Count("/gexing/.html"), 0);
  }
}

// A page can name any host in its sources; only the picture server is ever asked. Sources that
// hold the picture root in the query of another host (127.0.0.2, a second server of its own) are
// foreign, and a source on the picture server that names that host in its query goes to the
// picture server. The album is shown first up to its first foreign source (at start-up), then
// skipping foreign sources (chosen in the drop-down).
TEST_F(HostileSiteTest, OtherHostNamedInASourceIsNeverAsked) {
  LoopbackServer other([](const RecordedRequest&) { return MakeReply("200 OK", {}, "stolen"); }, 0,
                       "127.0.0.2");
  ASSERT_NE(other.port(), 0);
  const std::string root = site_.PictureUrl("");
  const std::string third = "/pics/a-3.jpg?next=" + other.Url("/steal");
  site_.Put(third, "picture hostile-3");
  ShowOnly("hostile", TestSite::AlbumPage({
                          site_.PictureUrl("a-1.jpg"),
                          other.Url("/steal?u=" + root + "a-2.jpg"),
                          site_.PictureUrl(third.substr(6)),
                          other.Url("/" + root + "a-4.jpg"),
                      }));
  EXPECT_EQ(controls_.PicturesSet(), 0);
  engine_->ChooseAlbum(0);
  ASSERT_TRUE(
      RunUntil([&] { return controls_.GetPicture(3) == Bytes(std::string("picture hostile-3")); }));
  EXPECT_EQ(controls_.Box(2).state, BoxState::kEmpty);
  EXPECT_EQ(controls_.Box(4).state, BoxState::kEmpty);
  EXPECT_TRUE(other.requests().empty());
  // The second host is there to be asked: a direct request reaches it.
  EXPECT_EQ(WinInetFetch(Text(other.Url("/direct"))), Bytes(std::string("stolen")));
  EXPECT_EQ(other.requests().size(), 1u);
}

// The process's resident memory, in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A site whose first list page is `bytes` long, served from a child process, so that the memory
// this process holds is the fetching side's alone. Every other address answers 404.
class ListPageSiteProcess {
 public:
  explicit ListPageSiteProcess(std::size_t bytes) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) Serve(bytes, fds[1]);
    if (pid_ < 0 || read(fds[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(fds[0]);
    close(fds[1]);
  }
  ~ListPageSiteProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ListPageSiteProcess(const ListPageSiteProcess&) = delete;
  ListPageSiteProcess& operator=(const ListPageSiteProcess&) = delete;

  [[nodiscard]] std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] int port() const { return port_; }

 private:
  [[noreturn]] static void Serve(std::size_t bytes, int portPipe) {
    std::string page = "<html><head><meta charset=\"gb2312\"></head><body><ul>\r\n";
    for (int id = 1; page.size() < bytes; ++id) {
      page += "<li> <a href=\"/gexing/" + std::to_string(id) + ".html\" title=\"x\">x</a></li>\r\n";
    }
    LoopbackServer server([&page](const RecordedRequest& r) {
      if (r.target == "/gexingqqziyuan/touxiang/") return MakeReply("200 OK", {}, page);
      return MakeReply("404 Not Found", {}, "missing");
    });
    const int port = server.port();
    if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
    for (;;) pause();
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

// A list page far longer than any real one is a failed fetch: nothing of it reaches the album
// list, the page stays due, and the memory it took goes back (a 60 MB page once kept hundreds of
// MB for as long as the program ran).
TEST(OverlongPageTest, ListPageIsAFailedFetchAndLeavesNoMemoryBehind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators hold on to freed memory on purpose";
#endif
  ListPageSiteProcess site(60u << 20);
  ASSERT_NE(site.port(), 0);
  // Starts an engine on the site at root; once the first list page has come or failed, returns
  // the drop-down's items and the resident memory then.
  const auto start = [&site](const std::string& root) {
    HeadlessControls controls;
    PostQueue queue;
    EngineSettings settings;
    settings.site = {Text(root), {Text(site.Root() + "/pics/")}};
    settings.retry.delays = {};
    BackgroundWork work(queue.Poster());
    AlbumEngine engine(controls, settings, work);
    engine.HandleWindowCreated();
    EXPECT_TRUE(queue.RunUntil(
        [&] { return controls.Status().view().find(GbkLiteral("无法").view()) == 0; }, 30s));
    return std::pair(controls.ComboItems(), ResidentBytes());
  };
  // An ordinary start first (a 404 page), so that what the fetchers, the engine's threads and
  // libcurl keep anyway is counted before the measurement.
  const std::size_t before = start(site.Root() + "/elsewhere").second;
  // Again and again: glibc once kept a little more of each oversized page than of the one before.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const auto [items, after] = start(site.Root());
    EXPECT_TRUE(items.empty());
    // Well below the page cap itself: keeping any page-sized buffer would show. Each engine
    // started since the measurement leaves a little of its own, so later runs get the whole cap.
    EXPECT_LT(after, before + (run == 0 ? kMaxPageBytes / 4 : kMaxPageBytes));
  }
}

}  // namespace
}  // namespace gallery
