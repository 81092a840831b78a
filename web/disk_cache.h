#pragma once

// The program's HTTP cache on disk: responses kept by address in a folder of the user's alone
// (0700, files 0600), indexed by SQLite in WAL mode so that several processes of the program use
// it at once. Small bodies live in the index's rows, larger ones in files of their own beside it.
//
// Entries are whole or absent: a body file is written before the row that names it commits, and
// every body is checked against the length and CRC-32 the row keeps before it is handed out, so a
// kill or a power loss at any moment costs at most the entries it touched. An index that SQLite
// calls damaged, or that another program wrote, is set aside ("index.db.set-aside") and a new one
// made. The least recently used entries go when the bodies pass the bound.
//
// The calls read and write files, and may wait for another process's write (up to a busy timeout
// of 5 s): call them on a worker, never on the window thread or the transfer loop; Open before
// any window shows. Safe from any thread.
//
//   auto cache = DiskCache::Open("/home/ann/.cache/gallery-browser/", 512 << 20);
//   if (auto hit = cache->Find(url, lines, agent)) Use(hit->body);

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_data.h"
#include "web/transfer_result.h"

struct sqlite3;

namespace gallery {

// Bodies up to this size are kept in the index's rows; larger ones as files (see the note in
// bench/cache_benchmark.cc for how it was chosen).
inline constexpr std::size_t kInlineBodyBytes = 16u << 10;
// Bodies from this size on are handed out mapped from their files rather than read into memory.
inline constexpr std::size_t kMappedBodyBytes = 1u << 20;

// A response as the cache keeps it.
struct CachedResponse {
  long status = 200;
  std::vector<HeaderField> fields;
  std::int64_t requestTime = 0;   // when the request that brought it went out, seconds since 1970
  std::int64_t responseTime = 0;  // when its answer (or the last 304 for it) came
  std::string body;
  // The body when it lives in a file, mapped (body is then empty). To Store, a file in
  // SpoolFolder() is taken over as it is, and removed when it is not kept.
  std::shared_ptr<const platform::HeldData> held;

  [[nodiscard]] std::string_view Body() const { return held ? held->view() : body; }
};

// One kept response found for a request.
struct CacheHit {
  std::int64_t entry = 0;   // names the entry for Refresh
  std::uint32_t check = 0;  // its checksum as found
  CachedResponse response;
};

class DiskCache {
 public:
  // The cache in folder (made when missing, with "/" at its end or not), bounded to maxBytes of
  // bodies; null when the folder cannot be made or written, or SQLite cannot make an index there:
  // the program then goes without. Bodies up to inlineBytes are kept in rows.
  [[nodiscard]] static std::shared_ptr<DiskCache> Open(std::string folder, std::int64_t maxBytes,
                                                       std::size_t inlineBytes = kInlineBodyBytes);
  ~DiskCache();
  DiskCache(const DiskCache&) = delete;
  DiskCache& operator=(const DiskCache&) = delete;

  // The response kept for url whose Vary matches the request's header lines, body checked; one
  // whose body is missing or damaged is dropped, and nullopt returned. Counts as a use.
  [[nodiscard]] std::optional<CacheHit> Find(const std::string& url,
                                             const std::vector<std::string>& requestLines,
                                             std::string_view userAgent);
  // Keeps response for url in place of what was kept for the same request, when HTTP's rules let
  // it be kept (web/cache_rules.h). Whether it was kept.
  bool Store(const std::string& url, const std::vector<std::string>& requestLines,
             std::string_view userAgent, const CachedResponse& response);
  // After a 304 for what Find found: the entry's fields and times become these, its body (as
  // found) stays. Nothing changes when the entry was replaced or removed meanwhile.
  void Refresh(const CacheHit& hit, const std::vector<HeaderField>& fields,
               std::int64_t requestTime, std::int64_t responseTime);
  // Brings the cache within its bound (one made smaller since the last run) and removes body
  // files no entry names that are older than a quarter of an hour (left by a kill between a
  // body's write and its row). Once at start, on a worker.
  void Tidy();

  // What tests and benchmarks look at: the bytes of bodies kept, and the entries.
  [[nodiscard]] std::int64_t StoredBytes();
  [[nodiscard]] std::int64_t Entries();
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  // Where a large body is written as it arrives, so that Store takes the file over as it is.
  [[nodiscard]] std::string SpoolFolder() const;

  DiskCache(std::string folder, std::int64_t maxBytes, std::size_t inlineBytes);

 private:
  bool OpenIndex();
  [[nodiscard]] std::string Spooled(const CachedResponse& response) const;
  // After a SQLite result: an index found damaged is set aside and a new one made.
  bool Check(int result);
  void Remove(std::int64_t entry, std::uint32_t crc, const std::string& bodyFile);
  void Evict();
  [[nodiscard]] std::int64_t StoredBytesLocked();

  const std::string folder_;  // ends in "/"
  const std::int64_t maxBytes_;
  const std::size_t inlineBytes_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace gallery
