/*
 * Keeps albums in a most-recently-used list and uses per-album epochs to tell whether a job's
 * result is still wanted. Obtain moves an album to the front or creates it there, giving a new
 * album a fresh epoch. StopLoading cancels an album's fetches and, when anything was still
 * loading, takes a new epoch so late results are dropped, then resets the loading states. Trim
 * first releases every box's bytes, then erases albums from the back until every bound holds,
 * skipping those in keep.
 */
#include "app/engine/album_store.h"

#include <algorithm>

#include "app/engine/cached_fetch.h"

namespace gallery {

bool StoredAlbum::Settled(bool stopAtForeign) const {
  // A page that is not ready makes both answers false, even when no picture is wanted.
  if (page != Page::kReady) return false;
  const auto& wanted = Wanted(stopAtForeign);
  // A failed box counts as settled but not whole; a ready page with no wanted pictures is both
  // settled and whole.
  return std::all_of(wanted.begin(), wanted.end(), [&](const BoxPicture& p) {
    const BoxState s = boxes[p.box].state;
    return s == BoxState::kPicture || s == BoxState::kFailed;
  });
}

bool StoredAlbum::Whole(bool stopAtForeign) const {
  if (page != Page::kReady) return false;
  const auto& wanted = Wanted(stopAtForeign);
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](const BoxPicture& p) { return boxes[p.box].state == BoxState::kPicture; });
}

bool StoredAlbum::Loading() const {
  // refreshing keeps an F5 under way counted as loading, even while every box shows something.
  return page == Page::kLoading || refreshing > 0 ||
         std::any_of(boxes.begin(), boxes.end(),
                     [](const StoredBox& b) { return b.state == BoxState::kLoading; });
}

std::size_t StoredAlbum::HeldBytes() const {
  std::size_t held = 0;
  for (const StoredBox& b : boxes) {
    if (b.bytes) held += b.bytes->MemoryBytes();
    // Decoded pixels always count; bytes count only their in-memory part.
    if (b.picture) held += b.picture->rgba.size();
  }
  return held;
}

std::size_t StoredAlbum::MappedBytes() const {
  std::size_t mapped = 0;
  for (const StoredBox& b : boxes) {
    // The part of size not in memory is counted as mapped.
    if (b.bytes) mapped += b.bytes->size() - b.bytes->MemoryBytes();
  }
  return mapped;
}

StoredAlbum* AlbumStore::Find(const Text& id) {
  auto found = std::find_if(albums_.begin(), albums_.end(),
                            [&](const StoredAlbum& a) { return a.id == id; });
  return found == albums_.end() ? nullptr : &*found;
}

const StoredAlbum* AlbumStore::Find(const Text& id) const {
  // The const overload reuses the non-const search and changes nothing.
  return const_cast<AlbumStore*>(this)->Find(id);
}

StoredAlbum& AlbumStore::Obtain(const Text& id) {
  auto found = std::find_if(albums_.begin(), albums_.end(),
                            [&](const StoredAlbum& a) { return a.id == id; });
  if (found != albums_.end()) {
    // splice moves the node to the front without copying it, so pointers to the album stay valid.
    albums_.splice(albums_.begin(), albums_, found);
  } else {
    albums_.emplace_front();
    albums_.front().id = id;
    // nextEpoch_ only grows, here and in StopLoading, so no two epochs handed out by one store are
    // equal.
    albums_.front().epoch = nextEpoch_++;
  }
  return albums_.front();
}

void AlbumStore::Forget(const Text& id) {
  auto found = std::find_if(albums_.begin(), albums_.end(),
                            [&](const StoredAlbum& a) { return a.id == id; });
  if (found == albums_.end()) return;
  // The album's fetches are cancelled before it is erased.
  StopLoading(*found);
  albums_.erase(found);
}

void AlbumStore::StopLoading(StoredAlbum& album) {
  for (const std::weak_ptr<CachedFetch>& running : album.fetches) {
    // A weak pointer whose fetch is already gone is skipped.
    if (const std::shared_ptr<CachedFetch> fetch = running.lock()) fetch->Cancel();
  }
  album.fetches.clear();
  if (!album.Loading()) return;
  // A new epoch makes every job still carrying the old one drop its result; when nothing was
  // loading, the epoch stays unchanged.
  album.epoch = nextEpoch_++;
  album.refreshing = 0;
  // Only loading states go back to not fetched; ready or failed pages and boxes keep their
  // contents.
  if (album.page == StoredAlbum::Page::kLoading) album.page = StoredAlbum::Page::kNone;
  for (StoredBox& b : album.boxes) {
    if (b.state == BoxState::kLoading) b.state = BoxState::kEmpty;
  }
}

void AlbumStore::Trim(const std::vector<Text>& keep) {
  // Bytes mapped from files leave resident memory once read (a save, the closer look); they come
  // back from the page cache or the disk when read again.
  for (const StoredAlbum& a : albums_) {
    for (const StoredBox& b : a.boxes) {
      if (b.bytes) b.bytes->Release();
    }
  }
  const auto kept = [&](const StoredAlbum& a) {
    return std::find(keep.begin(), keep.end(), a.id) != keep.end();
  };
  // Walks from the back, least recently used first. All three bounds are recomputed over every
  // album before each step, so the walk stops as soon as they all hold.
  for (auto it = albums_.end(); it != albums_.begin();) {
    --it;
    if (albums_.size() <= maxAlbums_ && HeldBytes() <= maxBytes_ &&
        MappedBytes() <= maxMappedBytes_) {
      return;
    }
    // A kept album stays even while the bounds are still exceeded.
    if (kept(*it)) continue;
    StopLoading(*it);
    // erase returns the following node, and the loop's decrement then reaches the album just
    // before the erased one.
    it = albums_.erase(it);
  }
}

std::size_t AlbumStore::HeldBytes() const {
  std::size_t held = 0;
  for (const StoredAlbum& a : albums_) held += a.HeldBytes();
  return held;
}

std::size_t AlbumStore::MappedBytes() const {
  std::size_t mapped = 0;
  for (const StoredAlbum& a : albums_) mapped += a.MappedBytes();
  return mapped;
}

}  // namespace gallery
