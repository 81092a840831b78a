#pragma once

// The albums the program keeps in memory: the one on screen, the one fetched ahead, and those
// seen lately, each with what its page listed and what its pictures brought (the bytes as
// received and the picture decoded for its box). The disk cache (web/disk_cache.h) keeps what
// HTTP lets it keep; this is what the window holds at hand. Window thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "app/engine/controls.h"
#include "app/engine/page_extraction.h"
#include "platform/held_data.h"
#include "text/text.h"

namespace gallery {

class CachedFetch;

// The bound of the store: albums beyond either limit go, the least recently shown first, except
// the album on screen and the one fetched ahead.
inline constexpr std::size_t kKeptAlbums = 16;
inline constexpr std::size_t kKeptBytes = 128u << 20;
// Bytes mapped from files are bounded apart: they take no memory, but a file the disk cache has
// let go of stays on disk while it is mapped.
inline constexpr std::size_t kKeptMappedBytes = 1024u << 20;

// One picture box's share of an album. kEmpty here means "not fetched".
struct StoredBox {
  BoxState state = BoxState::kEmpty;
  std::shared_ptr<const HeldData> bytes;
  std::shared_ptr<const DecodedPicture> picture;
  Text why;
};

struct StoredAlbum {
  enum class Page { kNone, kLoading, kReady, kFailed };

  Text id;
  Page page = Page::kNone;
  Text pageWhy;
  std::vector<BoxPicture> skipping;  // the pictures when foreign sources are skipped
  std::vector<BoxPicture> stopping;  // the pictures when the first foreign source ends them
  PerBox<StoredBox> boxes;
  // The jobs working for this album carry its epoch; a result with another one is dropped.
  std::uint64_t epoch = 0;
  // The fetches working for it, cancelled when they are no longer wanted.
  std::vector<std::weak_ptr<CachedFetch>> fetches;
  // Fetches of an F5 under way: their answers replace what is kept only when they bring
  // something new from the site.
  int refreshing = 0;
  // Why the last F5 could not refresh the album; empty when it could.
  Text refreshWhy;
  // Shown from the disk cache's copy because the site could not be reached: the oldest such
  // copy's time (seconds since 1970).
  std::optional<std::int64_t> storedCopy;

  // The pictures shown for the album, by the rule of the caller.
  [[nodiscard]] const std::vector<BoxPicture>& Wanted(bool stopAtForeign) const {
    return stopAtForeign ? stopping : skipping;
  }
  // Whether every wanted picture has arrived or failed; false while the page is not ready.
  [[nodiscard]] bool Settled(bool stopAtForeign) const;
  // Whether every wanted picture has arrived.
  [[nodiscard]] bool Whole(bool stopAtForeign) const;
  // Whether some job still works for it.
  [[nodiscard]] bool Loading() const;
  // Memory held by its pictures: bytes in memory (not those mapped from files) and decoded pixels.
  [[nodiscard]] std::size_t HeldBytes() const;
  // Bytes of its pictures mapped from files.
  [[nodiscard]] std::size_t MappedBytes() const;
};

class AlbumStore {
 public:
  AlbumStore(std::size_t maxAlbums = kKeptAlbums, std::size_t maxBytes = kKeptBytes,
             std::size_t maxMappedBytes = kKeptMappedBytes)
      : maxAlbums_(maxAlbums), maxBytes_(maxBytes), maxMappedBytes_(maxMappedBytes) {}

  // The album of that id, or null.
  [[nodiscard]] StoredAlbum* Find(const Text& id);
  [[nodiscard]] const StoredAlbum* Find(const Text& id) const;
  // The album of that id, made when missing, and marked as the most recently used.
  StoredAlbum& Obtain(const Text& id);
  // Forgets an album; its running fetches are cancelled.
  void Forget(const Text& id);
  // Stops an album's running jobs: their results will be dropped, and what they were fetching
  // counts as not fetched again.
  void StopLoading(StoredAlbum& album);
  // Forgets albums, least recently used first, while the store is over any of its bounds, keeping
  // the albums named in keep.
  void Trim(const std::vector<Text>& keep);

  [[nodiscard]] std::size_t HeldBytes() const;
  [[nodiscard]] std::size_t MappedBytes() const;

 private:
  std::size_t maxAlbums_;
  std::size_t maxBytes_;
  std::size_t maxMappedBytes_;
  std::uint64_t nextEpoch_ = 1;
  std::list<StoredAlbum> albums_;  // most recently used first
};

}  // namespace gallery
