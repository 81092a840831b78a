#pragma once

// The album engine: the one owner of what the program knows and does while it runs. It keeps the
// album ids of the list pages, the count of "下一页" runs and the paging state, the site, the
// albums in memory (app/album_store.h) and the worker threads; it decides what to fetch and what
// every picture box shows. It lives on the window thread and never waits there: pages and
// pictures are fetched and decoded by its workers, whose results come back through `post` and
// reach a box only while their album is the one on screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/engine/album_jobs.h"
#include "app/engine/album_store.h"
#include "app/engine/controls.h"
#include "app/engine/saving.h"
#include "app/engine/site.h"
#include "platform/worker_pool.h"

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
};

// Worker threads: enough for an album's 17 pictures, its page, a list page and a save at once.
// They run below the window thread's priority: decoding must not make the window wait.
inline constexpr std::size_t kWorkerThreads = 24;
inline constexpr int kWorkerNiceness = 5;

class AlbumEngine {
 public:
  // Runs a closure on the window thread later, in the order given. Safe from any thread.
  using Post = std::function<void(std::function<void()>)>;

  AlbumEngine(Controls& controls, EngineSettings settings, Post post);
  // Cancels every fetch, waits for the workers (well under a second: their transfers end at
  // once), and drops results still on their way.
  ~AlbumEngine();
  AlbumEngine(const AlbumEngine&) = delete;
  AlbumEngine& operator=(const AlbumEngine&) = delete;

  // Once, when the window exists: greys out "上一页", loads the first list page and its first
  // album, and sweeps the desktop folder of old unfinished saves.
  void HandleWindowCreated();
  // On every activation of the window: an index run over the list page stored last.
  void HandleWindowActivated();

  // "下一页": one item on (from none to item 1), shows it skipping foreign sources, counts the
  // run, and makes list page k + 1 due after the (25k − 1)-th run. A due list page that failed is
  // asked for again by every later run, oldest first.
  void NextAlbum();
  // "上一页": one item back, shown up to its first foreign source.
  void PreviousAlbum();
  // The user chose item index in the drop-down: shows it skipping foreign sources.
  void ChooseAlbum(int index);
  // F5: the album on screen again from the site, forgetting what was kept of it; at start-up,
  // after the first list page failed, that page again.
  void ReloadAlbum();

  // Saves bytes on a worker (app/saving.h) and hands the outcome to done on the window thread.
  void SaveInBackground(Bytes bytes, std::function<void(SaveOutcome)> done);
  // Saves bytes to path on a worker (SavePictureAs, app/saving.h) and hands the outcome to done
  // on the window thread: SaveAsInBackground(bytes, "/home/ann/a-01.png", false, done).
  void SaveAsInBackground(Bytes bytes, std::string path, bool mayReplace,
                          std::function<void(SaveOutcome)> done);
  // Decodes bytes on a worker to fit fitWidth × fitHeight (DecodePicture, then FitPicture; 0 for
  // both: full size) and hands the picture to done on the window thread; an empty picture when
  // the bytes are none the program can show. Nothing is kept: a caller that no longer wants the
  // picture drops it. DecodeInBackground(bytes, 1876, 1292, show) for a closer look.
  void DecodeInBackground(std::shared_ptr<const Bytes> bytes, int fitWidth, int fitHeight,
                          std::function<void(std::shared_ptr<const DecodedPicture>)> done);

  // What tests and benchmarks look at.
  [[nodiscard]] int AlbumsViewed() const { return albumsViewed_; }
  [[nodiscard]] std::optional<Text> ShownAlbum() const { return shownId_; }
  [[nodiscard]] std::optional<Text> AheadAlbum() const { return aheadId_; }
  [[nodiscard]] const AlbumStore& Store() const { return store_; }

 private:
  enum class JobKind { kShown, kList, kAhead };
  struct Pending {
    JobKind kind;
    Text album;  // the album it works for; empty for list pages
    std::function<void()> job;
  };

  void ShowAlbum(const Text& albumId, bool stopAtForeign);
  void LoadAlbumIndex();
  void Load(StoredAlbum& album, bool stopAtForeign, JobKind kind);
  void FetchPage(StoredAlbum& album, JobKind kind);
  void FetchPictureFor(StoredAlbum& album, const BoxPicture& picture, JobKind kind);
  void OnAlbumPage(const Text& id, std::uint64_t epoch, AlbumPageResult result);
  void OnPicture(const Text& id, std::uint64_t epoch, int box, PictureResult result);
  void OnShownProgress();
  void MaybeFetchAhead();
  [[nodiscard]] std::optional<Text> NextAlbumId();

  void RequestListPage(bool startup);
  void OnListPage(int page, bool startup, ListPageResult result);
  void ShowListFailure(const Text& why);

  void Render();
  void RenderBox(const StoredAlbum* album, int box);
  void UpdateStatus();
  void UpdatePreviousButton();

  template <typename Result, typename Fetch, typename Handle>
  void RunJob(JobKind kind, const Text& album, std::shared_ptr<std::atomic<bool>> cancel,
              Fetch fetch, Handle handle);
  // Hands a job to the workers now, or, with one connection per host, in turn.
  void Dispatch(JobKind kind, const Text& album, std::function<void()> job);
  void JobDone();
  void DispatchQueued();
  // fn, made safe to call after the engine is gone: then it does nothing. Workers post it.
  template <typename Fn>
  auto Later(Fn fn);
  // Runs work on a worker, outside the fetch jobs' queue (it never waits behind downloads), and
  // hands its result to done on the window thread, unless the engine is gone by then.
  template <typename Work, typename Done>
  void InBackground(Work work, Done done);

  Controls& controls_;
  EngineSettings settings_;
  Post post_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  AlbumStore store_;
  std::optional<Text> shownId_;  // the album on screen; empty id: none
  bool shownStop_ = true;
  std::optional<Text> aheadId_;  // the album fetched ahead

  std::vector<Text> listIds_;     // the ids of the list page stored last
  std::vector<Text> comboItems_;  // what 组合框1 holds, in order
  std::unordered_set<std::string> inCombo_;
  int albumsViewed_ = 0;
  int nextListPage_ = 2;     // the oldest due list page not yet received
  int lastDueListPage_ = 1;  // the highest list page the paging rule has made due
  bool firstListPageDue_ = false;
  bool listFetching_ = false;
  std::shared_ptr<std::atomic<bool>> listCancel_ = std::make_shared<std::atomic<bool>>(false);

  bool oneAtATime_ = false;
  int inFlight_ = 0;
  std::vector<Pending> queued_;

  platform::WorkerPool pool_{kWorkerThreads, kWorkerNiceness};
};

}  // namespace gallery
