/*
 * Keeps HTTP responses in a folder: an SQLite index with one row per URL and vary key, and a
 * bodies folder for bodies larger than inlineBytes, which otherwise sit in the row. Triggers keep
 * a running total of stored sizes, which Store compares with maxBytes after each insert to evict
 * least recently used rows. Each row carries a CRC-32 over its kept header text and body, so Find
 * drops an entry whose body file is missing, short or altered. A mutex serialises use of the
 * database handle, and conditions on id and crc keep a row another process changed meanwhile from
 * being overwritten or deleted.
 */
#include "web/disk_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/own_database.h"
#include "web/cache_rules.h"

namespace gallery {
namespace {

using platform::Run;
using platform::Statement;

// "GBC1": tells the program's index from any other SQLite file.
constexpr int kApplicationId = 0x47424331;
// 2: entry ids are never used again (AUTOINCREMENT), so an id found earlier names the same entry
// or none.
constexpr int kSchemaVersion = 2;
constexpr char kIndexName[] = "index.db";
constexpr char kBodies[] = "bodies/";
// Seconds: Tidy leaves younger unnamed files alone, since Store writes a body file before
// committing the row that names it.
constexpr std::int64_t kStrayAge = 15 * 60;

// UNIQUE(url, vary) allows one row per URL and variant; the three triggers keep total.bytes equal
// to the sum of size over all rows, so no scan is needed to know it. entries_used serves
// eviction's order and entries_file Tidy's lookup by file name.
constexpr char kSchema[] = R"sql(
CREATE TABLE entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  url TEXT NOT NULL,
  vary TEXT NOT NULL,
  vary_names TEXT NOT NULL,
  status INTEGER NOT NULL,
  fields BLOB NOT NULL,
  request_time INTEGER NOT NULL,
  response_time INTEGER NOT NULL,
  body BLOB,
  body_file TEXT,
  size INTEGER NOT NULL,
  crc INTEGER NOT NULL,
  used INTEGER NOT NULL,
  UNIQUE(url, vary));
CREATE INDEX entries_used ON entries(used);
CREATE INDEX entries_file ON entries(body_file);
CREATE TABLE total(bytes INTEGER NOT NULL);
INSERT INTO total VALUES(0);
CREATE TRIGGER entries_in AFTER INSERT ON entries
  BEGIN UPDATE total SET bytes = bytes + NEW.size; END;
CREATE TRIGGER entries_out AFTER DELETE ON entries
  BEGIN UPDATE total SET bytes = bytes - OLD.size; END;
CREATE TRIGGER entries_changed AFTER UPDATE OF size ON entries
  BEGIN UPDATE total SET bytes = bytes - OLD.size + NEW.size; END;
)sql";

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// This exact text is what the checksum covers, so Find checks the stored blob before parsing it.
std::string FieldsText(const std::vector<HeaderField>& fields) {
  std::string text;
  for (const HeaderField& field : fields) text += field.name + ": " + field.value + "\r\n";
  return text;
}

// Lines without ": " are skipped and a last line without CRLF is still read: "A: 1\r\nB: 2" gives
// A=1 and B=2.
std::vector<HeaderField> FieldsFrom(std::string_view text) {
  std::vector<HeaderField> fields;
  while (!text.empty()) {
    const auto end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    if (const auto colon = line.find(": "); colon != std::string_view::npos) {
      fields.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 2))});
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return fields;
}

std::uint32_t Checksum(std::string_view fields, std::string_view body) {
  // Chained, so the result equals the CRC of fields and body concatenated.
  uLong crc = crc32_z(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(fields.data()), fields.size());
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(body.data()), body.size());
  return static_cast<std::uint32_t>(crc);
}

// Each name ends in a newline; SplitNames("a\nb\n") gives a and b, and an empty string gives no
// names.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += name + "\n";
  return joined;
}

std::vector<std::string> SplitNames(std::string_view joined) {
  std::vector<std::string> names;
  while (!joined.empty()) {
    const auto end = joined.find('\n');
    names.emplace_back(joined.substr(0, end));
    if (end == std::string_view::npos) break;
    joined.remove_prefix(end + 1);
  }
  return names;
}

bool WriteWhole(const std::string& path, std::string_view bytes) {
  // O_EXCL refuses an existing name, so no file is overwritten; any write or close failure unlinks
  // the partial file, leaving the whole body or nothing.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      unlink(path.c_str());
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (close(fd) != 0) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

// The file's bytes when it holds exactly size of them.
std::optional<std::string> ReadExactly(const std::string& path, std::int64_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  // A size mismatch is refused before reading; a file that shrinks during the read ends short and
  // yields nullopt too.
  if (fstat(fd, &info) == 0 && info.st_size == size) {
    bytes.emplace(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != bytes->size()) bytes.reset();
  }
  close(fd);
  return bytes;
}

}  // namespace

std::shared_ptr<DiskCache> DiskCache::Open(std::string folder, std::int64_t maxBytes,
                                           std::size_t inlineBytes) {
  // A non-positive bound or an empty folder gives no cache; the trailing slash lets paths be
  // formed as folder_ plus name.
  if (folder.empty() || maxBytes <= 0) return nullptr;
  if (folder.back() != '/') folder += '/';
  if (!platform::MakePrivateFolder(folder) || !platform::MakePrivateFolder(folder + kBodies)) {
    return nullptr;
  }
  auto cache = std::make_shared<DiskCache>(std::move(folder), maxBytes, inlineBytes);
  std::lock_guard lock(cache->mutex_);
  if (!cache->OpenIndex()) return nullptr;
  return cache;
}

DiskCache::DiskCache(std::string folder, std::int64_t maxBytes, std::size_t inlineBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes), inlineBytes_(inlineBytes) {}

DiskCache::~DiskCache() { sqlite3_close_v2(db_); }

bool DiskCache::OpenIndex() {
  db_ = platform::OpenOwnDatabase(
      folder_ + kIndexName,
      {.applicationId = kApplicationId, .schemaVersion = kSchemaVersion, .schema = kSchema});
  return db_ != nullptr;
}

// An index found damaged in use is set aside, with its body files left as strays for the sweep,
// and a new one made.
bool DiskCache::Check(int result) {
  if (platform::DatabaseDamaged(result)) {
    platform::SetAsideDatabase(db_, folder_ + kIndexName);
    // db_ may be null afterwards if no new index could be opened, which is why every use checks
    // db_ first.
    OpenIndex();
    return false;
  }
  // Only OK, ROW and DONE count as success.
  return result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE;
}

std::optional<CacheHit> DiskCache::Find(const std::string& url,
                                        const std::vector<std::string>& requestLines,
                                        std::string_view userAgent) {
  std::optional<CacheHit> hit;
  std::string bodyFile;
  std::int64_t size = 0;
  std::uint32_t crc = 0;
  std::string fieldsText;
  {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    Statement find(db_,
                   "SELECT id, vary, vary_names, status, fields, request_time, response_time, "
                   "body, body_file, size, crc FROM entries WHERE url = ?");
    find.Bind(1, url);
    int step;
    // The first row whose stored vary key equals the key this request yields from that row's vary
    // names is the hit; a row VaryKey cannot key is skipped.
    while ((step = find.Step()) == SQLITE_ROW) {
      const std::optional<std::string> vary =
          VaryKey(SplitNames(find.Bytes(2)), requestLines, userAgent);
      if (!vary || *vary != find.Bytes(1)) continue;
      hit.emplace();
      hit->entry = find.Int(0);
      hit->response.status = static_cast<long>(find.Int(3));
      fieldsText = find.Bytes(4);
      hit->response.requestTime = find.Int(5);
      hit->response.responseTime = find.Int(6);
      // The body column holds the body only when body_file is null.
      if (find.Null(8)) hit->response.body = find.Bytes(7);
      bodyFile = find.Null(8) ? std::string() : find.Bytes(8);
      size = find.Int(9);
      crc = static_cast<std::uint32_t>(find.Int(10));
      // check keeps the crc as found, so Refresh and Remove change the row only while it is
      // unchanged.
      hit->check = crc;
      break;
    }
    if (!hit) {
      // Without a hit, step holds DONE or an error, which Check inspects.
      Check(step);
      return std::nullopt;
    }
    Statement use(db_, "UPDATE entries SET used = ? WHERE id = ?");
    Check(use.Bind(1, NowMillis()).Bind(2, hit->entry).Step());
  }
  // Bodies of at least kMappedBodyBytes are mapped rather than read; a file not holding exactly
  // size bytes leaves the body short, and the check below rejects it.
  if (!bodyFile.empty() && static_cast<std::size_t>(size) >= kMappedBodyBytes) {
    hit->response.held =
        platform::HeldData::MapFile(folder_ + kBodies + bodyFile, static_cast<std::size_t>(size));
  } else if (!bodyFile.empty()) {
    std::optional<std::string> body = ReadExactly(folder_ + kBodies + bodyFile, size);
    if (body) hit->response.body = std::move(*body);
  }
  const std::string_view body = hit->response.Body();
  const bool sound =
      static_cast<std::int64_t>(body.size()) == size && Checksum(fieldsText, body) == crc;
  if (hit->response.held) hit->response.held->Release();
  // Deletes the row and its file, but only if id and crc still match.
  if (!sound) {
    std::lock_guard lock(mutex_);
    Remove(hit->entry, crc, bodyFile);
    return std::nullopt;
  }
  hit->response.fields = FieldsFrom(fieldsText);
  return hit;
}

bool DiskCache::Store(const std::string& url, const std::vector<std::string>& requestLines,
                      std::string_view userAgent, const CachedResponse& response) {
  const CacheRules rules = ReadCacheRules(response.fields);
  const std::optional<std::string> vary = VaryKey(rules.vary, requestLines, userAgent);
  const std::string_view body = response.Body();
  const auto size = static_cast<std::int64_t>(body.size());
  // A body spooled into the bodies folder is taken over under its own name.
  std::string bodyFile = Spooled(response);
  // Refused: an unstorable status or rules, a Vary that cannot be keyed, or a body over a quarter
  // of maxBytes (25 MB of 100 MB); a spooled file goes, as no row will name it.
  if (!Storable(response.status, rules) || !vary || size > maxBytes_ / 4) {
    if (!bodyFile.empty()) unlink((folder_ + kBodies + bodyFile).c_str());
    return false;
  }
  const std::string fieldsText = FieldsText(KeptFields(response.fields));
  const auto crc = static_cast<std::int64_t>(Checksum(fieldsText, body));
  if (response.held) response.held->Release();
  // A large body goes to its file before the row that names it exists.
  if (bodyFile.empty() && body.size() > inlineBytes_) {
    bodyFile = platform::RandomFileName();
    if (!WriteWhole(folder_ + kBodies + bodyFile, body)) return false;
  }
  std::lock_guard lock(mutex_);
  std::string replacedFile;
  bool stored = false;
  // BEGIN IMMEDIATE takes the write lock at once, so the lookup, delete and insert see no other
  // writer in between.
  if (db_ && Run(db_, "BEGIN IMMEDIATE")) {
    // The entry it replaces goes by a DELETE of its own: a REPLACE would fire no delete trigger,
    // and the total would count both.
    {
      Statement old(db_, "SELECT id, body_file FROM entries WHERE url = ? AND vary = ?");
      if (old.Bind(1, url).Bind(2, *vary).Step() == SQLITE_ROW) {
        if (!old.Null(1)) replacedFile = old.Bytes(1);
        Statement drop(db_, "DELETE FROM entries WHERE id = ?");
        Check(drop.Bind(1, old.Int(0)).Step());
      }
    }
    Statement put(db_,
                  "INSERT INTO entries(url, vary, vary_names, status, fields, "
                  "request_time, response_time, body, body_file, size, crc, used) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    put.Bind(1, url).Bind(2, *vary).Bind(3, JoinNames(rules.vary));
    put.Bind(4, static_cast<std::int64_t>(response.status)).BindBlob(5, fieldsText);
    put.Bind(6, response.requestTime).Bind(7, response.responseTime);
    if (bodyFile.empty()) {
      put.BindBlob(8, body).BindNull(9);
    } else {
      put.BindNull(8).Bind(9, bodyFile);
    }
    put.Bind(10, size).Bind(11, crc);
    put.Bind(12, NowMillis());
    // On failure the rollback restores the deleted old entry too, and the new body file is removed
    // below.
    stored = Check(put.Step()) && Run(db_, "COMMIT");
    if (!stored && db_) Run(db_, "ROLLBACK");
  }
  if (!stored) {
    if (!bodyFile.empty()) unlink((folder_ + kBodies + bodyFile).c_str());
    return false;
  }
  // The file replaced may be the very one stored again (a body found here, stored anew).
  if (!replacedFile.empty() && replacedFile != bodyFile) {
    unlink((folder_ + kBodies + replacedFile).c_str());
  }
  // Runs after each stored entry but does nothing until the total passes maxBytes.
  Evict();
  return true;
}

// The entry is changed only while it is the one found, as found: another process may have
// replaced it meanwhile, and the body Find checked is the one the new checksum covers.
void DiskCache::Refresh(const CacheHit& hit, const std::vector<HeaderField>& fields,
                        std::int64_t requestTime, std::int64_t responseTime) {
  const std::string fieldsText = FieldsText(KeptFields(fields));
  // The new crc covers the new fields with the old body, whose bytes Find already verified.
  const auto crc = static_cast<std::int64_t>(Checksum(fieldsText, hit.response.Body()));
  if (hit.response.held) hit.response.held->Release();
  std::lock_guard lock(mutex_);
  if (!db_) return;
  Statement update(db_,
                   "UPDATE entries SET fields = ?, request_time = ?, response_time = ?, crc = ?, "
                   "used = ? WHERE id = ? AND crc = ?");
  update.BindBlob(1, fieldsText).Bind(2, requestTime).Bind(3, responseTime).Bind(4, crc);
  // When no row matches id and crc, nothing changes and nothing reports it.
  update.Bind(5, NowMillis()).Bind(6, hit.entry).Bind(7, static_cast<std::int64_t>(hit.check));
  Check(update.Step());
}

// Under the lock. Only the entry as it was found goes: one another process stored in its place
// meanwhile stays.
void DiskCache::Remove(std::int64_t entry, std::uint32_t crc, const std::string& bodyFile) {
  if (!db_) return;
  Statement drop(db_, "DELETE FROM entries WHERE id = ? AND crc = ?");
  const bool dropped =
      Check(drop.Bind(1, entry).Bind(2, std::int64_t{crc}).Step()) && sqlite3_changes(db_) > 0;
  if (dropped && !bodyFile.empty()) unlink((folder_ + kBodies + bodyFile).c_str());
}

// Under the lock: the least recently used entries go until the bodies are within nine tenths of
// the bound, so that eviction runs once in a while rather than on every store.
void DiskCache::Evict() {
  std::int64_t total = StoredBytesLocked();
  // With maxBytes 1000 and a total of 1050, rows go oldest-used first until the total is at most
  // 900 (1000 / 10 * 9).
  if (total <= maxBytes_ || !Run(db_, "BEGIN IMMEDIATE")) return;
  std::vector<std::int64_t> gone;
  std::vector<std::string> files;
  {
    Statement oldest(db_, "SELECT id, body_file, size FROM entries ORDER BY used");
    while (total > maxBytes_ / 10 * 9 && oldest.Step() == SQLITE_ROW) {
      gone.push_back(oldest.Int(0));
      if (!oldest.Null(1)) files.push_back(oldest.Bytes(1));
      // Sizes come from the rows read, so the loop needs no further query of the total.
      total -= oldest.Int(2);
    }
  }
  Statement drop(db_, "DELETE FROM entries WHERE id = ?");
  bool ok = drop.ok();
  for (std::int64_t id : gone) {
    ok = ok && drop.Bind(1, id).Step() == SQLITE_DONE;
    drop.Reset();
  }
  // Files go only after the commit; on failure the rows stay and so do their files.
  if (!ok || !Run(db_, "COMMIT")) {
    Run(db_, "ROLLBACK");
    return;
  }
  for (const std::string& file : files) unlink((folder_ + kBodies + file).c_str());
}

std::string DiskCache::SpoolFolder() const { return folder_ + kBodies; }

// The name of the response's body file when it was spooled into the bodies folder; empty when
// the body is in memory or elsewhere.
std::string DiskCache::Spooled(const CachedResponse& response) const {
  if (!response.held) return {};
  const std::string& path = response.held->path();
  const std::string folder = SpoolFolder();
  // With folder "/c/bodies/", "/c/bodies/x1" gives "x1"; "/c/bodies/sub/x" or a path outside the
  // folder gives empty.
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return {};
  const std::string name = path.substr(folder.size());
  return name.find('/') == std::string::npos ? name : std::string();
}

std::int64_t DiskCache::StoredBytes() {
  std::lock_guard lock(mutex_);
  return StoredBytesLocked();
}

std::int64_t DiskCache::StoredBytesLocked() {
  if (!db_) return 0;
  Statement total(db_, "SELECT bytes FROM total");
  // The trigger-kept total; 0 when there is no index.
  return total.Step() == SQLITE_ROW ? total.Int(0) : 0;
}

std::int64_t DiskCache::Entries() {
  std::lock_guard lock(mutex_);
  if (!db_) return 0;
  Statement count(db_, "SELECT count(*) FROM entries");
  return count.Step() == SQLITE_ROW ? count.Int(0) : 0;
}

void DiskCache::Tidy() {
  {
    std::lock_guard lock(mutex_);
    if (db_) Evict();
  }
  // After evicting, deletes body files older than kStrayAge that no row names: leftovers of a
  // store that failed between writing and committing, or of an index set aside. The lock is taken
  // per file so Store and Find can run in between.
  const std::string bodies = folder_ + kBodies;
  DIR* dir = opendir(bodies.c_str());
  if (!dir) return;
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        now - info.st_mtime < kStrayAge) {
      continue;
    }
    std::lock_guard lock(mutex_);
    if (!db_) break;
    Statement named(db_, "SELECT 1 FROM entries WHERE body_file = ?");
    // Only SQLITE_DONE, a definite absence, unlinks; an error keeps the file.
    if (named.Bind(1, name).Step() == SQLITE_DONE) unlinkat(dirfd(dir), name.c_str(), 0);
  }
  closedir(dir);
}

}  // namespace gallery
