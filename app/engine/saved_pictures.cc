/*
 * Keeps a SQLite table of saves keyed by address, size and CRC-32, each with the time it was
 * recorded. Record writes a row, then trims all but the newest kSavedPicturesKept. Find looks rows
 * up by address and size, compares CRCs, and checks that the file is still a regular file of that
 * size. mutex_ guards db_, which Record replaces when the database is damaged; CRCs and the file
 * check run outside the lock.
 */
#include "app/engine/saved_pictures.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <utility>
#include <vector>

#include "platform/own_database.h"

namespace gallery {
namespace {

using platform::Statement;

// "GBS1".
constexpr int kApplicationId = 0x47425331;
constexpr int kSchemaVersion = 1;
constexpr char kSchema[] = R"sql(
CREATE TABLE saves(
  url TEXT NOT NULL,
  size INTEGER NOT NULL,
  crc INTEGER NOT NULL,
  path BLOB NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(url, size, crc));
CREATE INDEX saves_at ON saves(at);
)sql";

// crc32_z with Z_NULL gives zlib's initial value, so this is the CRC-32 of bytes alone; it fits in
// 32 bits, so it stays nonnegative as int64.
std::int64_t Crc(std::string_view bytes) {
  return static_cast<std::int64_t>(
      crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Milliseconds since the epoch; the table orders saves by it when trimming.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::shared_ptr<SavedPictures> SavedPictures::Open(const std::string& path) {
  // Only an absolute path is taken, and its folder, everything up to the last '/' ("/a/b/" for
  // "/a/b/saved.db"), must be made private first.
  if (path.empty() || path.front() != '/' ||
      !platform::MakePrivateFolder(path.substr(0, path.rfind('/') + 1))) {
    return nullptr;
  }
  sqlite3* db = platform::OpenOwnDatabase(
      path, {.applicationId = kApplicationId, .schemaVersion = kSchemaVersion, .schema = kSchema});
  if (!db) return nullptr;
  return std::make_shared<SavedPictures>(path, db);
}

SavedPictures::SavedPictures(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SavedPictures::~SavedPictures() { sqlite3_close_v2(db_); }

void SavedPictures::Record(const std::string& url, std::string_view bytes,
                           const std::string& path) {
  // Read before the lock: a large picture's file takes a while, and a lookup need not wait.
  const std::int64_t crc = Crc(bytes);
  std::lock_guard lock(mutex_);
  // db_ is null when a damaged database could not be reopened; saves are then not remembered.
  if (!db_) return;
  Statement put(db_,
                "INSERT OR REPLACE INTO saves(url, size, crc, path, at) VALUES(?, ?, ?, ?, ?)");
  put.Bind(1, url).Bind(2, static_cast<std::int64_t>(bytes.size())).Bind(3, crc);
  put.BindBlob(4, path).Bind(5, Now());
  const int result = put.Step();
  if (platform::DatabaseDamaged(result)) {
    // Begun anew: what was remembered is lost, what comes is remembered.
    platform::SetAsideDatabase(db_, path_);
    db_ = platform::OpenOwnDatabase(
        path_,
        {.applicationId = kApplicationId, .schemaVersion = kSchemaVersion, .schema = kSchema});
    return;
  }
  Statement trim(db_,
                 "DELETE FROM saves WHERE rowid IN (SELECT rowid FROM saves ORDER BY at DESC "
                 "LIMIT -1 OFFSET ?)");
  // LIMIT -1 OFFSET n deletes every row after the newest n: with 100000 kept and 100001 rows, only
  // the oldest goes.
  trim.Bind(1, std::int64_t{kSavedPicturesKept}).Step();
}

std::optional<std::string> SavedPictures::Find(const std::string& url, std::string_view bytes) {
  std::vector<std::pair<std::int64_t, std::string>> saves;  // crc and path
  {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    Statement find(db_, "SELECT crc, path FROM saves WHERE url = ? AND size = ?");
    find.Bind(1, url).Bind(2, static_cast<std::int64_t>(bytes.size()));
    while (find.Step() == SQLITE_ROW) saves.emplace_back(find.Int(0), find.Bytes(1));
  }
  // The bytes are read (a large picture from its file) only for an address saved before, and
  // outside the lock.
  if (saves.empty()) return std::nullopt;
  const std::int64_t crc = Crc(bytes);
  std::string path;
  // Several rows may share address and size; the last one the query returns with a matching CRC
  // wins.
  for (const auto& [savedCrc, savedPath] : saves) {
    if (savedCrc == crc) path = savedPath;
  }
  if (path.empty()) return std::nullopt;
  // The file may have been moved or rewritten since; anything not a regular file of the same size
  // is not reported.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) != bytes.size()) {
    return std::nullopt;
  }
  return path;
}

}  // namespace gallery
