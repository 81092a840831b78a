#include "web/disk_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scoped_temp_dir.h"
#include "tests/web/cache_entries.h"

namespace gallery {
namespace {

namespace fs = std::filesystem;

using testing::BodyFor;
using testing::Response;
using testing::WriterBodySize;
using testing::WriterUrl;
const std::vector<std::string>& kLines = testing::kCacheLines;
constexpr const char* kAgent = testing::kCacheAgent;

int Mode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

std::vector<std::string> BodyFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& item : fs::directory_iterator(folder + "/bodies")) {
    files.push_back(item.path().string());
  }
  return files;
}

void Overwrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(DiskCacheTest, KeepsSmallAndLargeBodiesWholeAndPrivate) {
  testing::ScopedTempDir temp;
  const std::string folder = temp.path() + "/cache/gallery-browser";
  auto cache = DiskCache::Open(folder, 64 << 20);
  ASSERT_TRUE(cache);
  const std::string small = BodyFor("http://a/1", 0, 500);
  const std::string large = BodyFor("http://a/2", 0, kInlineBodyBytes + 1);
  ASSERT_TRUE(cache->Store("http://a/1", kLines, kAgent, Response(small)));
  ASSERT_TRUE(cache->Store("http://a/2", kLines, kAgent, Response(large)));
  EXPECT_FALSE(
      cache->Store("http://a/3", kLines, kAgent, Response("x", {{"Cache-Control", "no-store"}})));

  const auto hit = cache->Find("http://a/2", kLines, kAgent);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->response.body, large);
  EXPECT_EQ(hit->response.requestTime, 1000);
  ASSERT_EQ(hit->response.fields.size(), 2u);
  EXPECT_EQ(hit->response.fields[1].value, "\"e\"");
  EXPECT_EQ(cache->Find("http://a/1", kLines, kAgent)->response.body, small);
  EXPECT_FALSE(cache->Find("http://a/3", kLines, kAgent));
  // Keys are whole addresses: another host's same path is another entry.
  EXPECT_FALSE(cache->Find("http://b/1", kLines, kAgent));

  EXPECT_EQ(Mode(folder), 0700);
  EXPECT_EQ(Mode(folder + "/bodies"), 0700);
  EXPECT_EQ(Mode(folder + "/index.db"), 0600);
  const std::vector<std::string> files = BodyFiles(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Mode(files[0]), 0600);
}

// A body spooled into the cache's folder as it arrived becomes the entry's file as it is; a large
// one comes back mapped, checked like any other; one that is not kept goes.
TEST(DiskCacheTest, SpooledBodiesAreTakenOverAndComeBackMapped) {
  testing::ScopedTempDir temp;
  auto cache = DiskCache::Open(temp.path(), 64 << 20);
  ASSERT_TRUE(cache);
  const auto spool = [&](const std::string& bytes) {
    platform::SpoolFile file(cache->SpoolFolder());
    EXPECT_TRUE(file.ok() && file.Write(bytes));
    return file.Finish();
  };
  const std::string large = BodyFor("http://a/big", 0, kMappedBodyBytes + 5);
  CachedResponse response = Response("");
  response.held = spool(large);
  ASSERT_TRUE(response.held);
  ASSERT_TRUE(cache->Store("http://a/big", kLines, kAgent, response));
  ASSERT_EQ(BodyFiles(temp.path()), std::vector<std::string>{response.held->path()});

  auto hit = cache->Find("http://a/big", kLines, kAgent);
  ASSERT_TRUE(hit);
  ASSERT_TRUE(hit->response.held);
  EXPECT_TRUE(hit->response.body.empty());
  EXPECT_EQ(hit->response.held->MemoryBytes(), 0u);
  EXPECT_EQ(hit->response.Body(), large);

  // Not kept (no-store): the spooled file goes, its bytes stay readable for the one holding them.
  CachedResponse unkept = Response("", {{"Cache-Control", "no-store"}});
  unkept.held = spool(large);
  ASSERT_TRUE(unkept.held);
  EXPECT_FALSE(cache->Store("http://a/other", kLines, kAgent, unkept));
  EXPECT_FALSE(fs::exists(unkept.held->path()));
  EXPECT_EQ(unkept.held->view(), large);

  // A mapped body changed on disk is dropped, never handed out.
  std::string changed = large;
  changed[kMappedBodyBytes] ^= 1;
  Overwrite(response.held->path(), changed);
  EXPECT_FALSE(cache->Find("http://a/big", kLines, kAgent));
  EXPECT_EQ(cache->Entries(), 0);
}

TEST(DiskCacheTest, VaryKeepsOneEntryPerRequestValue) {
  testing::ScopedTempDir temp;
  auto cache = DiskCache::Open(temp.path(), 64 << 20);
  ASSERT_TRUE(cache);
  const std::vector<HeaderField> vary = {{"Vary", "Accept-Language"}};
  ASSERT_TRUE(cache->Store("http://a/p", {"Accept-Language: zh"}, kAgent, Response("zh", vary)));
  ASSERT_TRUE(cache->Store("http://a/p", {"Accept-Language: en"}, kAgent, Response("en", vary)));
  EXPECT_EQ(cache->Find("http://a/p", {"Accept-Language: zh"}, kAgent)->response.body, "zh");
  EXPECT_EQ(cache->Find("http://a/p", {"Accept-Language: en"}, kAgent)->response.body, "en");
  EXPECT_FALSE(cache->Find("http://a/p", {"Accept-Language: fr"}, kAgent));
  EXPECT_FALSE(cache->Store("http://a/q", kLines, kAgent, Response("c", {{"Vary", "Cookie"}})));
}

TEST(DiskCacheTest, RefreshKeepsTheBodyAndTakesTheNewFields) {
  testing::ScopedTempDir temp;
  auto cache = DiskCache::Open(temp.path(), 64 << 20);
  ASSERT_TRUE(cache);
  const std::string body = BodyFor("http://a/r", 0, kInlineBodyBytes * 2);
  ASSERT_TRUE(cache->Store("http://a/r", kLines, kAgent, Response(body)));
  const auto before = cache->Find("http://a/r", kLines, kAgent);
  ASSERT_TRUE(before);
  cache->Refresh(*before, {{"ETag", "\"f\""}, {"Connection", "close"}}, 2000, 2001);
  const auto after = cache->Find("http://a/r", kLines, kAgent);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->response.body, body);
  EXPECT_EQ(after->response.responseTime, 2001);
  ASSERT_EQ(after->response.fields.size(), 1u);  // the connection's own field is not kept
  EXPECT_EQ(after->response.fields[0].value, "\"f\"");

  // Another process replaced the entry meanwhile: a refresh for the one found before changes
  // nothing, and neither does dropping it.
  ASSERT_TRUE(cache->Store("http://a/r", kLines, kAgent, Response("newer")));
  cache->Refresh(*after, {{"ETag", "\"old\""}}, 3000, 3001);
  const auto newer = cache->Find("http://a/r", kLines, kAgent);
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->response.body, "newer");
  EXPECT_EQ(newer->response.fields[1].value, "\"e\"");
  EXPECT_NE(newer->entry, after->entry);
}

// A body changed on disk, cut short, or gone, and a row changed behind SQLite's back: each is
// dropped, never handed out, and the next store for it works.
TEST(DiskCacheTest, DamagedEntriesAreDroppedNotShown) {
  testing::ScopedTempDir temp;
  auto cache = DiskCache::Open(temp.path(), 64 << 20);
  ASSERT_TRUE(cache);
  const std::string large = BodyFor("http://a/l", 0, kInlineBodyBytes + 100);
  struct Damage {
    const char* what;
    std::function<void(const std::string& file)> harm;
  };
  const std::vector<Damage> damages = {
      {"a byte changed",
       [&](const std::string& f) {
         std::string changed = large;
         changed[0] = 'X';
         Overwrite(f, changed);
       }},
      {"cut short", [&](const std::string& f) { Overwrite(f, large.substr(0, 10)); }},
      {"removed", [](const std::string& f) { fs::remove(f); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ASSERT_TRUE(cache->Store("http://a/l", kLines, kAgent, Response(large)));
    const std::vector<std::string> files = BodyFiles(temp.path());
    ASSERT_EQ(files.size(), 1u);
    damage.harm(files[0]);
    EXPECT_FALSE(cache->Find("http://a/l", kLines, kAgent));
    EXPECT_EQ(cache->Entries(), 0);
    EXPECT_TRUE(BodyFiles(temp.path()).empty());
  }

  ASSERT_TRUE(cache->Store("http://a/s", kLines, kAgent, Response("small body")));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((temp.path() + "/index.db").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE entries SET body = 'small bodY'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(cache->Find("http://a/s", kLines, kAgent));
  ASSERT_TRUE(cache->Store("http://a/s", kLines, kAgent, Response("small body")));
  EXPECT_EQ(cache->Find("http://a/s", kLines, kAgent)->response.body, "small body");
}

// An index that is not SQLite, one SQLite calls damaged, and one another program wrote: each is
// set aside and a working cache made in its place.
TEST(DiskCacheTest, DamagedOrForeignIndexIsSetAside) {
  struct Index {
    const char* what;
    std::function<void(const std::string& path)> make;
  };
  const std::vector<Index> indexes = {
      {"not a database", [](const std::string& p) { Overwrite(p, std::string(8192, '\x5a')); }},
      {"pages damaged",
       [](const std::string& p) {
         auto cache = DiskCache::Open(fs::path(p).parent_path().string(), 64 << 20);
         for (int i = 0; i < 200; ++i) {
           cache->Store("http://a/" + std::to_string(i), kLines, kAgent,
                        Response(BodyFor("x", i, 3000)));
         }
         cache.reset();
         // Every page after the header's: whatever the next look reads is damaged.
         const std::string bytes(fs::file_size(p) - 4096, '\x01');
         std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(4096);
         file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
       }},
      {"another program's",
       [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine');", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Index& index : indexes) {
    SCOPED_TRACE(index.what);
    testing::ScopedTempDir temp;
    const std::string path = temp.path() + "/index.db";
    index.make(path);
    auto cache = DiskCache::Open(temp.path(), 64 << 20);
    ASSERT_TRUE(cache);
    // The damage may show only when a page is read: the first look sets it aside then.
    (void)cache->Find("http://a/7", kLines, kAgent);
    ASSERT_TRUE(cache->Store("http://a/new", kLines, kAgent, Response("fresh")));
    EXPECT_EQ(cache->Find("http://a/new", kLines, kAgent)->response.body, "fresh");
    EXPECT_TRUE(fs::exists(path + ".set-aside"));
  }
}

TEST(DiskCacheTest, LeastRecentlyUsedGoWithinTheBound) {
  testing::ScopedTempDir temp;
  constexpr std::int64_t kBound = 1 << 20;
  auto cache = DiskCache::Open(temp.path(), kBound);
  ASSERT_TRUE(cache);
  const std::size_t size = 100 << 10;
  for (int i = 0; i < 30; ++i) {
    const std::string url = "http://a/" + std::to_string(i);
    ASSERT_TRUE(cache->Store(url, kLines, kAgent, Response(BodyFor(url, 0, size))));
    // Picture 0 is looked at all along, so it is never the least recently used.
    ASSERT_TRUE(cache->Find("http://a/0", kLines, kAgent));
    EXPECT_LE(cache->StoredBytes(), kBound);
  }
  EXPECT_TRUE(cache->Find("http://a/29", kLines, kAgent));
  EXPECT_FALSE(cache->Find("http://a/1", kLines, kAgent));
  EXPECT_EQ(static_cast<std::int64_t>(BodyFiles(temp.path()).size()), cache->Entries());
  // A smaller bound at the next start holds at once.
  cache.reset();
  cache = DiskCache::Open(temp.path(), kBound / 4);
  ASSERT_TRUE(cache);
  cache->Tidy();
  EXPECT_LE(cache->StoredBytes(), kBound / 4);
  EXPECT_TRUE(cache->Find("http://a/29", kLines, kAgent));
  // A body larger than a quarter of the bound is not kept at all.
  EXPECT_FALSE(
      cache->Store("http://a/huge", kLines, kAgent, Response(std::string(kBound / 2, 'h'))));
}

// Starts the writer program on folder: `rounds` rounds over addresses 0 … count−1 (0: until
// killed), a byte to progressFd after each store when it is not −1.
pid_t StartWriter(const std::string& folder, int writer, int count, int rounds, int progressFd) {
  std::vector<std::string> args = {GALLERY_CACHE_WRITER, folder, std::to_string(writer),
                                   std::to_string(count), std::to_string(rounds)};
  if (progressFd >= 0) args.push_back(std::to_string(progressFd));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  return posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : -1;
}

// Every entry the cache hands out is one a writer stored whole.
void ExpectOnlyWholeEntries(DiskCache& cache, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string url = WriterUrl(i);
    const auto hit = cache.Find(url, kLines, kAgent);
    if (!hit) continue;
    const std::string& body = hit->response.body;
    const std::size_t size = WriterBodySize(i);
    EXPECT_TRUE(body == BodyFor(url, 0, size) || body == BodyFor(url, 1, size)) << url;
  }
}

TEST(DiskCacheTest, AKillWhileWritingLeavesAUsableCache) {
  testing::ScopedTempDir temp;
  constexpr int kCount = 12;
  for (int round = 0; round < 6; ++round) {
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    fcntl(pipes[0], F_SETFD, FD_CLOEXEC);
    const pid_t child = StartWriter(temp.path(), round % 2, kCount, 0, pipes[1]);
    close(pipes[1]);
    ASSERT_GT(child, 0);
    // Killed after a different number of stores each round, in the middle of whatever it does.
    char byte;
    for (int i = 0; i < 3 + round * 5; ++i) ASSERT_EQ(read(pipes[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipes[0]);

    auto cache = DiskCache::Open(temp.path(), 8 << 20);
    ASSERT_TRUE(cache);
    ExpectOnlyWholeEntries(*cache, kCount);
    ASSERT_TRUE(cache->Store("http://a/after", kLines, kAgent, Response("after")));
    EXPECT_EQ(cache->Find("http://a/after", kLines, kAgent)->response.body, "after");
  }
}

TEST(DiskCacheTest, TwoProcessesWriteTheSameCacheAtOnce) {
  testing::ScopedTempDir temp;
  constexpr int kCount = 24;
  pid_t writers[2];
  for (int writer = 0; writer < 2; ++writer) {
    writers[writer] = StartWriter(temp.path(), writer, kCount, 3, -1);
    ASSERT_GT(writers[writer], 0);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
  auto cache = DiskCache::Open(temp.path(), 8 << 20);
  ASSERT_TRUE(cache);
  ExpectOnlyWholeEntries(*cache, kCount);
  EXPECT_EQ(cache->Entries(), kCount);
  EXPECT_LE(cache->StoredBytes(), 8 << 20);
  // No body file is left that no entry names.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((temp.path() + "/index.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(body_file), sum(size) FROM entries", -1, &count, nullptr);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(count, 0),
            static_cast<std::int64_t>(BodyFiles(temp.path()).size()));
  EXPECT_EQ(sqlite3_column_int64(count, 1), cache->StoredBytes());
  sqlite3_finalize(count);
  sqlite3_close(db);
}

TEST(DiskCacheTest, AFolderThatCannotBeUsedMeansNoCache) {
  testing::ScopedTempDir temp;
  Overwrite(temp.path() + "/file", "x");
  EXPECT_FALSE(DiskCache::Open(temp.path() + "/file/cache", 64 << 20));
  EXPECT_FALSE(DiskCache::Open(temp.path(), 0));
}

}  // namespace
}  // namespace gallery
