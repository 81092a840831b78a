// A large body goes into a file as it arrives and comes back mapped; a small one, or one with no
// folder to go to, stays in memory; one that does not arrive whole leaves no file behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/scoped_temp_dir.h"
#include "tools/loopback_server.h"
#include "web/transfer.h"

namespace gallery {
namespace {

constexpr std::size_t kSpoolAbove = 64u << 10;

std::string Body(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7 % 251);
  return body;
}

Reply Route(const RecordedRequest& r) {
  if (r.target == "/small") return MakeReply("200 OK", {}, Body(kSpoolAbove - 1));
  if (r.target == "/large") return MakeReply("200 OK", {}, Body(kSpoolAbove * 5 + 3));
  // Announces more than it sends, then closes.
  return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 900000\r\n\r\n" + Body(kSpoolAbove * 3)};
}

std::vector<std::filesystem::path> Files(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(folder)) files.push_back(item.path());
  return files;
}

TEST(SpooledBodyTest, LargeBodiesArriveInAFileAndOthersInMemory) {
  LoopbackServer server(Route);
  testing::ScopedTempDir temp;
  const std::string folder = temp.path() + "/";
  struct Case {
    const char* path;
    std::string spoolFolder;
    bool unnamed;
    bool spooled;
    std::size_t size;
    TransferFault fault;
  } cases[] = {
      {"/small", folder, false, false, kSpoolAbove - 1, TransferFault::kNone},
      {"/large", folder, false, true, kSpoolAbove * 5 + 3, TransferFault::kNone},
      {"/large", folder, true, true, kSpoolAbove * 5 + 3, TransferFault::kNone},
      {"/large", temp.path() + "/missing/", false, false, kSpoolAbove * 5 + 3,
       TransferFault::kNone},
      {"/cut", folder, false, false, 0, TransferFault::kCutShort},
      {"/cut", folder, true, false, 0, TransferFault::kCutShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " into " + c.spoolFolder);
    TransferRequest request;
    request.url = server.Url(c.path);
    request.spoolAbove = kSpoolAbove;
    request.spoolFolder = c.spoolFolder;
    request.spoolUnnamed = c.unnamed;
    const TransferResult result = RunTransfer(std::move(request));
    EXPECT_EQ(result.Fault(), c.fault);
    EXPECT_EQ(result.spooled != nullptr, c.spooled);
    if (c.fault == TransferFault::kNone) {
      EXPECT_EQ(result.Body(), Body(c.size));
    }
    if (!c.spooled) {
      EXPECT_TRUE(Files(folder).empty());
      continue;
    }
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(result.spooled->MemoryBytes(), 0u);
    if (c.unnamed) {
      EXPECT_TRUE(result.spooled->path().empty());
      EXPECT_TRUE(Files(folder).empty());  // nothing to leave behind, even after a crash
      continue;
    }
    // The file is the taker's: there under its own name, the user's alone.
    const std::vector<std::filesystem::path> files = Files(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].string(), result.spooled->path());
    struct stat info {};
    ASSERT_EQ(stat(files[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Its bytes stay readable once the file is gone.
    std::filesystem::remove(files[0]);
    result.spooled->Release();
    EXPECT_EQ(result.Body(), Body(c.size));
  }
}

}  // namespace
}  // namespace gallery
