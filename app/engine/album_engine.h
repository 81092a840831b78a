#pragma once

// The album engine: what the program loads and shows. It keeps the albums in memory
// (app/engine/album_store.h), fetches list pages, album pages and pictures on the transfer loop
// through the disk cache (app/engine/cached_fetch.h), has them read on the background work's
// decoding threads (app/engine/background_work.h), fetches ahead, and decides what every picture
// box and the status line show. Which album a step leads to, and when list pages are due, it asks
// its Navigation (app/engine/navigation.h). It lives on the window thread and never waits there:
// results come back through the background work's post and reach a box only while their album
// is the one on screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/album_commands.h"
#include "app/engine/album_jobs.h"
#include "app/engine/album_store.h"
#include "app/engine/background_work.h"
#include "app/engine/cached_fetch.h"
#include "app/engine/controls.h"
#include "app/engine/fetch_outcome.h"
#include "app/engine/navigation.h"
#include "app/engine/site.h"
#include "web/wininet_fetch.h"

namespace gallery {

struct EngineSettings {
  GallerySite site;
  // After the album on screen is whole, fetch the album "下一页" would show next.
  bool prefetch = true;
  // Connections per host for HTTP/1.1 (1 … 8). With 1 the site sees one request after another,
  // in the order the album logic makes them.
  int connectionsPerHost = 6;
  // The size pictures are decoded to: a box's size in device pixels.
  int fitWidth = 184;
  int fitHeight = 144;
  RetryPolicy retry;
  PictureTimeouts pictureTimeouts;
  // Trusted certificate authorities for https (a PEM file); empty: the system's.
  std::string caFile;
  // The disk cache pages and pictures go through; null: none.
  std::shared_ptr<DiskCache> cache;
  // Without a disk cache, the folder ("/" at its end) where pictures past 1 MB go as they arrive,
  // in files of no name, held mapped rather than in memory; empty: they stay in memory.
  std::string spoolFolder;
  // The album to open at start instead of the first list page's first (start = last).
  std::optional<Text> startAlbum;
};

class AlbumEngine : public AlbumCommands {
 public:
  AlbumEngine(Controls& controls, EngineSettings settings, BackgroundWork& work);
  // Cancels every fetch; results still on their way are dropped.
  ~AlbumEngine() override;
  AlbumEngine(const AlbumEngine&) = delete;
  AlbumEngine& operator=(const AlbumEngine&) = delete;

  // Once, when the window exists: greys out "上一页", loads the first list page and its first
  // album, and sweeps the desktop folder of old unfinished saves.
  void HandleWindowCreated();
  // On every activation of the window: the drop-down catches up with the list pages.
  void WindowActivated() override { LoadAlbumIndex(); }

  // "下一页": one item on (from none to item 1), shown skipping foreign sources, and counted;
  // from the last album known it asks for the next list page and goes on to its first album.
  void NextAlbum() override;
  // "上一页": one item back, shown up to its first foreign source.
  void PreviousAlbum() override;
  // The user chose item index in the drop-down: shows it skipping foreign sources.
  void ChooseAlbum(int index) override;
  // F5: the album on screen asked of the site again, stored copies included. What it shows stays
  // until something new arrives: a refresh that fails keeps the album and says so. After the
  // first list page failed, that page again.
  void ReloadAlbum() override;
  // Esc: the first list page while no album is shown, or the page of the album on screen, is no
  // longer awaited: its fetch is cancelled and the status says so; F5 asks for it again.
  void StopWaiting() override;
  [[nodiscard]] std::optional<Text> ShownAlbum() const override { return shownId_; }
  [[nodiscard]] std::shared_ptr<AlbumDownload> SaveShownAlbum(
      std::string base, AlbumDownload::Report report) override;

  // What tests and benchmarks look at.
  [[nodiscard]] int AlbumsViewed() const { return navigation_.AlbumsViewed(); }
  [[nodiscard]] std::optional<Text> AheadAlbum() const { return aheadId_; }
  [[nodiscard]] const AlbumStore& Store() const { return store_; }
  // Fetches started and not yet handed back, and those queued to start.
  [[nodiscard]] int FetchesUnderWay() const { return inFlight_ + static_cast<int>(queued_.size()); }

 private:
  enum class JobKind { kShown, kList, kAhead };
  struct Pending {
    JobKind kind;
    Text album;  // the album it works for; empty for list pages
    std::uint64_t epoch = 0;
    std::function<std::shared_ptr<CachedFetch>()> start;
  };

  void ShowAlbum(const Text& albumId, bool stopAtForeign, bool revalidate = false);
  void ShowItem(int item, bool stopAtForeign);
  void LoadAlbumIndex();
  void Load(StoredAlbum& album, bool stopAtForeign, JobKind kind, bool revalidate = false);
  // With refresh, the album's page is asked for again while the one kept stays shown.
  void FetchPage(StoredAlbum& album, JobKind kind, bool refresh = false, bool revalidate = false);
  // With refresh, a picture kept stays until a new one arrives.
  void FetchPictureFor(StoredAlbum& album, const BoxPicture& picture, JobKind kind,
                       bool refresh = false, bool revalidate = false);
  void Refresh(StoredAlbum& album);
  void OnAlbumPage(const Text& id, std::uint64_t epoch, bool refresh, AlbumPageResult result);
  void OnRefreshedPage(StoredAlbum& album, AlbumPageResult result);
  void OnPicture(const Text& id, std::uint64_t epoch, BoxNumber box, bool refresh,
                 PictureResult result);
  void OnShownProgress();
  void MaybeFetchAhead();
  [[nodiscard]] std::optional<Text> NextAlbumId();

  void RequestListPage();
  void OnListPage(int page, ListPageResult result);
  // A list page that brought no albums stays due; the status line says firstPageStatus when it
  // was the first and the window shows nothing yet, waitedStatus when a step waited for it.
  void ListPageFailed(int page, long status, const Text& firstPageStatus, const Text& waitedStatus);
  void ShowListFailure(const Text& status);
  [[nodiscard]] Text ListPageAddress(int page) const;
  [[nodiscard]] bool ListAwaited() const;

  void Render();
  void RenderBox(const StoredAlbum* album, BoxNumber box);
  void UpdateStatus();
  void UpdateButtons();
  void UpdateWaiting();

  // Starts a fetch of request for an album (or a list page), has read() take its result apart
  // on a decoding thread, and hands that to handle() on the window thread.
  // With revalidate, stored copies are asked about even while fresh (F5).
  template <typename Result, typename Read, typename Handle>
  void Fetch(JobKind kind, StoredAlbum* album, TransferRequest request, bool revalidate, Read read,
             Handle handle);
  // Starts a fetch now, or, with one connection per host, in turn.
  void Dispatch(Pending pending);
  void JobDone();
  void DispatchQueued();
  // fn, made safe to call after the engine is gone: then it does nothing.
  template <typename Fn>
  auto Later(Fn fn);

  Controls& controls_;
  EngineSettings settings_;
  BackgroundWork& work_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  Navigation navigation_;
  AlbumStore store_;
  std::optional<Text> shownId_;  // the album on screen; empty id: none
  bool shownStop_ = true;
  std::optional<Text> aheadId_;  // the album fetched ahead

  std::size_t indexed_ = 0;  // how many of navigation_'s items the drop-down holds
  bool listFetching_ = false;
  bool firstListFailed_ = false;
  int listPage_ = 0;             // the list page being fetched
  std::uint64_t listEpoch_ = 0;  // a list page's result with another epoch was stopped
  bool stopped_ = false;         // the wait for the page on screen was stopped
  std::shared_ptr<CachedFetch> listFetch_;

  bool oneAtATime_ = false;
  int inFlight_ = 0;
  std::vector<Pending> queued_;
};

}  // namespace gallery
