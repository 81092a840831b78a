#include "app/engine/album_engine.h"

#include <algorithm>

#include "text/gbk_literal.h"
#include "text/text_ops.h"
#include "web/curl_loop.h"

namespace gallery {
namespace {

// List pages hold this many albums; the paging rule counts on it.
constexpr int kAlbumsPerListPage = 25;

Text AlbumLabel(const Text& id) { return GbkLiteral("相册 ") + id; }

}  // namespace

AlbumEngine::AlbumEngine(Controls& controls, EngineSettings settings, Post post)
    : controls_(controls),
      settings_(std::move(settings)),
      post_(std::move(post)),
      oneAtATime_(settings_.connectionsPerHost <= 1) {
  SetMaxHostConnections(settings_.connectionsPerHost);
}

AlbumEngine::~AlbumEngine() {
  *alive_ = false;
  listCancel_->store(true);
  for (const Text* id : {shownId_ ? &*shownId_ : nullptr, aheadId_ ? &*aheadId_ : nullptr}) {
    if (StoredAlbum* album = id ? store_.Find(*id) : nullptr) store_.StopLoading(*album);
  }
  WakeTransfers();
  pool_.Stop();
}

template <typename Fn>
auto AlbumEngine::Later(Fn fn) {
  return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](auto&&... args) mutable {
    if (const auto live = alive.lock(); live && *live) fn(std::forward<decltype(args)>(args)...);
  };
}

template <typename Work, typename Done>
void AlbumEngine::InBackground(Work work, Done done) {
  (void)pool_.Submit(
      [work = std::move(work), post = post_, done = Later(std::move(done))]() mutable {
        post([done, result = work()]() mutable { done(std::move(result)); });
      });
}

// Runs fetch on a worker, within the cancel flag's scope, and hands its result to handle on the
// window thread, then lets the next job go. Every job hands back exactly one result: a cancelled
// one, or one whose fetch threw (an allocation failed), hands back a failed one.
template <typename Result, typename Fetch, typename Handle>
void AlbumEngine::RunJob(JobKind kind, const Text& album, std::shared_ptr<std::atomic<bool>> cancel,
                         Fetch fetch, Handle handle) {
  auto done = Later([this, handle = std::move(handle)](Result result) mutable {
    handle(std::move(result));
    JobDone();
  });
  Dispatch(kind, album,
           [post = post_, cancel = std::move(cancel), fetch = std::move(fetch),
            done = std::move(done)]() mutable {
             const TransferCancelScope scope(cancel.get());
             Result result;
             if (!cancel->load()) {
               try {
                 result = fetch();
               } catch (...) {
                 result = Result{};
               }
             }
             post([done, result = std::move(result)]() mutable { done(std::move(result)); });
           });
}

// ---- Start-up, the list pages and the drop-down ----

void AlbumEngine::HandleWindowCreated() {
  // What saves cut short by a crash or a kill left in the desktop folder goes, off this thread.
  (void)pool_.Submit([] { (void)SweepStalePartFiles(DesktopFolder()); });
  controls_.SetButtonDisabled(Button::kPrevious, true);
  controls_.SetStatus(GbkLiteral("正在打开相册列表…"));
  RequestListPage(true);
}

void AlbumEngine::HandleWindowActivated() { LoadAlbumIndex(); }

// Appends the ids of the list page stored last that the drop-down does not hold yet, in page
// order. The album on screen becomes the selection when nothing is selected yet.
void AlbumEngine::LoadAlbumIndex() {
  for (const Text& id : listIds_) {
    if (!inCombo_.insert(id.str()).second) continue;
    comboItems_.push_back(id);
    controls_.AddComboItem(id);
  }
  if (controls_.GetCurrentItem() == -1 && shownId_ && !comboItems_.empty() &&
      comboItems_.front() == *shownId_) {
    controls_.SetCurrentItem(0);
  }
  UpdatePreviousButton();
  MaybeFetchAhead();  // the album after the one on screen may have just become known
}

// Asks for the first list page (at start-up, or again when it failed then) or the oldest due
// one; one at a time.
void AlbumEngine::RequestListPage(bool startup) {
  if (listFetching_) return;
  const bool first = startup || firstListPageDue_;
  if (!first && nextListPage_ > lastDueListPage_) return;
  const int page = first ? 1 : nextListPage_;
  const Text url =
      first ? FirstListPageUrl(settings_.site) : ListPageUrl(settings_.site, ToText(page));
  listFetching_ = true;
  RunJob<ListPageResult>(
      JobKind::kList, Text(), listCancel_,
      [url, policy = settings_.retry] { return FetchListPage(url, policy); },
      [this, page, startup](ListPageResult r) { OnListPage(page, startup, std::move(r)); });
}

void AlbumEngine::OnListPage(int page, bool startup, ListPageResult result) {
  listFetching_ = false;
  if (!result.outcome.ok) {
    // Not stored: the ids still to be indexed stay. The page stays due for the next "下一页".
    if (page == 1) {
      firstListPageDue_ = true;
      if (!shownId_ || shownId_->empty()) ShowListFailure(result.outcome.why);
    }
    return;
  }
  if (page == 1) {
    firstListPageDue_ = false;
  } else {
    ++nextListPage_;
  }
  listIds_ = std::move(result.ids);
  // The start-up album: shown once the first list page is there, also when it came late.
  if (page == 1 && (startup || !shownId_ || shownId_->empty())) {
    ShowAlbum(result.firstId, true);
  }
  LoadAlbumIndex();
}

void AlbumEngine::ShowListFailure(const Text& why) {
  shownId_ = Text();
  Render();
  controls_.SetStatus(GbkLiteral("无法打开相册列表: ") + why + GbkLiteral(" (F5 重试)"));
}

// ---- Navigation ----

void AlbumEngine::NextAlbum() {
  if (controls_.GetCurrentItem() == -1) controls_.SetCurrentItem(0);
  controls_.SetCurrentItem(controls_.GetCurrentItem() + 1);
  UpdatePreviousButton();
  ShowAlbum(controls_.GetComboText(), false);
  ++albumsViewed_;
  // + 1 for the start-up album, which no step showed: step 24 reaches the last album of page 1.
  const int albumsReached = albumsViewed_ + 1;
  if (albumsReached % kAlbumsPerListPage == 0) {
    lastDueListPage_ = albumsReached / kAlbumsPerListPage + 1;
  }
  RequestListPage(false);
}

void AlbumEngine::PreviousAlbum() {
  controls_.SetCurrentItem(controls_.GetCurrentItem() - 1);
  UpdatePreviousButton();
  ShowAlbum(controls_.GetComboText(), true);
}

void AlbumEngine::ChooseAlbum(int index) {
  controls_.SetCurrentItem(index);
  UpdatePreviousButton();
  ShowAlbum(controls_.GetComboText(), false);
}

void AlbumEngine::ReloadAlbum() {
  if (!shownId_ || shownId_->empty()) {
    if (firstListPageDue_) RequestListPage(true);
    return;
  }
  const Text id = *shownId_;
  store_.Forget(id);
  shownId_.reset();
  ShowAlbum(id, shownStop_);
}

// "上一页" has nothing to go back to on the first album.
void AlbumEngine::UpdatePreviousButton() {
  controls_.SetButtonDisabled(Button::kPrevious, controls_.GetCurrentItem() <= 0);
}

// ---- Showing an album ----

void AlbumEngine::ShowAlbum(const Text& albumId, bool stopAtForeign) {
  // Whatever was loading for another album stops; an album fetched ahead and now shown goes on.
  for (std::optional<Text>* other : {&shownId_, &aheadId_}) {
    if (*other && **other != albumId) {
      if (StoredAlbum* album = store_.Find(**other)) store_.StopLoading(*album);
    }
  }
  aheadId_.reset();
  shownId_ = albumId;
  shownStop_ = stopAtForeign;
  // Jobs still waiting for an album fetched ahead now work for the album on screen.
  for (Pending& pending : queued_) {
    if (pending.kind == JobKind::kAhead && pending.album == albumId) pending.kind = JobKind::kShown;
  }
  if (!albumId.empty()) {
    StoredAlbum& album = store_.Obtain(albumId);
    Load(album, stopAtForeign, JobKind::kShown);
    store_.Trim({albumId});
  }
  Render();
  OnShownProgress();
}

// Starts what the album still lacks: its page, or the wanted pictures not kept (failed ones are
// not kept: they are asked for again).
void AlbumEngine::Load(StoredAlbum& album, bool stopAtForeign, JobKind kind) {
  switch (album.page) {
    case StoredAlbum::Page::kNone:
    case StoredAlbum::Page::kFailed:
      FetchPage(album, kind);
      return;
    case StoredAlbum::Page::kLoading:
      return;
    case StoredAlbum::Page::kReady:
      break;
  }
  for (const BoxPicture& picture : album.Wanted(stopAtForeign)) {
    const BoxState state = album.boxes[picture.box].state;
    if (state == BoxState::kEmpty || state == BoxState::kFailed) {
      FetchPictureFor(album, picture, kind);
    }
  }
}

void AlbumEngine::FetchPage(StoredAlbum& album, JobKind kind) {
  album.page = StoredAlbum::Page::kLoading;
  RunJob<AlbumPageResult>(
      kind, album.id, album.cancel,
      [url = AlbumPageUrl(settings_.site, album.id), root = settings_.site.pictureRoot,
       policy = settings_.retry] { return FetchAlbumPage(url, root, policy); },
      [this, id = album.id, epoch = album.epoch](AlbumPageResult r) {
        OnAlbumPage(id, epoch, std::move(r));
      });
}

void AlbumEngine::FetchPictureFor(StoredAlbum& album, const BoxPicture& picture, JobKind kind) {
  album.boxes[picture.box] = StoredBox{BoxState::kLoading, nullptr, nullptr, {}};
  RunJob<PictureResult>(
      kind, album.id, album.cancel,
      [url = picture.address, w = settings_.fitWidth, h = settings_.fitHeight,
       policy = settings_.retry] { return FetchPicture(url, w, h, policy); },
      [this, id = album.id, epoch = album.epoch, box = picture.box](PictureResult r) {
        OnPicture(id, epoch, box, std::move(r));
      });
}

void AlbumEngine::OnAlbumPage(const Text& id, std::uint64_t epoch, AlbumPageResult result) {
  StoredAlbum* album = store_.Find(id);
  if (!album || album->epoch != epoch) return;  // stopped or forgotten meanwhile
  if (!result.outcome.ok) {
    album->page = StoredAlbum::Page::kFailed;
    album->pageWhy = result.outcome.why;
  } else {
    album->page = StoredAlbum::Page::kReady;
    album->skipping = std::move(result.skipping);
    album->stopping = std::move(result.stopping);
  }
  if (shownId_ == id) {
    if (album->page == StoredAlbum::Page::kReady) Load(*album, shownStop_, JobKind::kShown);
    Render();
    OnShownProgress();
  } else if (aheadId_ == id && album->page == StoredAlbum::Page::kReady) {
    Load(*album, false, JobKind::kAhead);
  }
}

void AlbumEngine::OnPicture(const Text& id, std::uint64_t epoch, int box, PictureResult result) {
  StoredAlbum* album = store_.Find(id);
  if (!album || album->epoch != epoch) return;
  StoredBox& stored = album->boxes[box];
  if (result.outcome.ok) {
    stored = StoredBox{BoxState::kPicture, std::move(result.bytes), std::move(result.picture), {}};
  } else {
    stored = StoredBox{BoxState::kFailed, nullptr, nullptr, result.outcome.why};
  }
  if (shownId_ == id) {
    RenderBox(album, box);
    OnShownProgress();
  }
  std::vector<Text> keep;
  for (const std::optional<Text>* kept : {&shownId_, &aheadId_}) {
    if (*kept) keep.push_back(**kept);
  }
  store_.Trim(keep);
}

void AlbumEngine::OnShownProgress() {
  UpdateStatus();
  const StoredAlbum* album = shownId_ ? store_.Find(*shownId_) : nullptr;
  if (album && album->Settled(shownStop_)) MaybeFetchAhead();
}

// ---- Fetching ahead ----

// The album "下一页" would show now, when it is another than the one on screen.
std::optional<Text> AlbumEngine::NextAlbumId() {
  if (comboItems_.empty()) return std::nullopt;
  const int current = std::max(controls_.GetCurrentItem(), 0);
  const int next = std::min(current + 1, static_cast<int>(comboItems_.size()) - 1);
  if (shownId_ && comboItems_[next] == *shownId_) return std::nullopt;
  return comboItems_[next];
}

void AlbumEngine::MaybeFetchAhead() {
  if (!settings_.prefetch || !shownId_ || shownId_->empty()) return;
  const StoredAlbum* shown = store_.Find(*shownId_);
  if (!shown || !shown->Settled(shownStop_)) return;
  const std::optional<Text> next = NextAlbumId();
  if (aheadId_ && aheadId_ != next) {
    if (StoredAlbum* old = store_.Find(*aheadId_)) store_.StopLoading(*old);
    aheadId_.reset();
  }
  if (!next || aheadId_ == next) return;
  StoredAlbum& album = store_.Obtain(*next);
  if (album.Whole(false)) return;
  aheadId_ = next;
  Load(album, false, JobKind::kAhead);
  store_.Trim({*shownId_, *next});
}

// ---- What the window shows ----

void AlbumEngine::Render() {
  const StoredAlbum* album = shownId_ && !shownId_->empty() ? store_.Find(*shownId_) : nullptr;
  for (int box = kFirstBox; box <= kLastBox; ++box) RenderBox(album, box);
  UpdateStatus();
}

void AlbumEngine::RenderBox(const StoredAlbum* album, int box) {
  BoxContent content;
  if (album && album->page == StoredAlbum::Page::kLoading) {
    content.state = BoxState::kLoading;  // which boxes get pictures is not known yet
  } else if (album && album->page == StoredAlbum::Page::kReady) {
    const auto& wanted = album->Wanted(shownStop_);
    const auto picture = std::find_if(wanted.begin(), wanted.end(),
                                      [box](const BoxPicture& p) { return p.box == box; });
    if (picture != wanted.end()) {
      const StoredBox& stored = album->boxes[box];
      content = {stored.state, stored.bytes, stored.picture, stored.why, picture->address};
    }
  }
  controls_.SetPicture(box, content);
}

void AlbumEngine::UpdateStatus() {
  const StoredAlbum* album = shownId_ && !shownId_->empty() ? store_.Find(*shownId_) : nullptr;
  if (!album) {
    if (!firstListPageDue_) controls_.SetStatus(Text());
    return;
  }
  const Text label = AlbumLabel(album->id);
  if (album->page == StoredAlbum::Page::kFailed) {
    controls_.SetStatus(GbkLiteral("无法打开") + label + ": " + album->pageWhy +
                        GbkLiteral(" (F5 重试)"));
    return;
  }
  if (album->page != StoredAlbum::Page::kReady) {
    controls_.SetStatus(GbkLiteral("正在打开") + label + GbkLiteral("…"));
    return;
  }
  const auto& wanted = album->Wanted(shownStop_);
  int done = 0, failed = 0;
  for (const BoxPicture& p : wanted) {
    const BoxState s = album->boxes[p.box].state;
    done += s == BoxState::kPicture || s == BoxState::kFailed;
    failed += s == BoxState::kFailed;
  }
  const int total = static_cast<int>(wanted.size());
  if (done < total) {
    controls_.SetStatus(label + "  " + ToText(done) + "/" + ToText(total));
  } else if (failed > 0) {
    controls_.SetStatus(label + ": " + ToText(failed) + GbkLiteral(" 张图片未能载入 (F5 重试)"));
  } else {
    controls_.SetStatus(label);
  }
}

// ---- Workers ----

void AlbumEngine::Dispatch(JobKind kind, const Text& album, std::function<void()> job) {
  queued_.push_back({kind, album, std::move(job)});
  DispatchQueued();
}

// Called once a job's result has been handled (so the jobs it makes are queued before the next
// is chosen).
void AlbumEngine::JobDone() {
  --inFlight_;
  DispatchQueued();
}

// With one connection per host, one job at a time: the album on screen first, then list pages,
// then the album ahead, each in the order asked for. Otherwise all at once.
void AlbumEngine::DispatchQueued() {
  while (!queued_.empty() && (!oneAtATime_ || inFlight_ == 0)) {
    auto next = queued_.begin();
    for (JobKind kind : {JobKind::kShown, JobKind::kList, JobKind::kAhead}) {
      next = std::find_if(queued_.begin(), queued_.end(),
                          [kind](const Pending& p) { return p.kind == kind; });
      if (next != queued_.end()) break;
    }
    std::function<void()> job = std::move(next->job);
    queued_.erase(next);
    if (!pool_.Submit(std::move(job))) return;
    ++inFlight_;
  }
}

void AlbumEngine::SaveInBackground(Bytes bytes, std::function<void(SaveOutcome)> done) {
  InBackground([bytes = std::move(bytes)] { return SavePictureBytes(bytes); }, std::move(done));
}

void AlbumEngine::SaveAsInBackground(Bytes bytes, std::string path, bool mayReplace,
                                     std::function<void(SaveOutcome)> done) {
  InBackground([bytes = std::move(bytes), path = std::move(path),
                mayReplace] { return SavePictureAs(bytes, path, mayReplace); },
               std::move(done));
}

void AlbumEngine::DecodeInBackground(
    std::shared_ptr<const Bytes> bytes, int fitWidth, int fitHeight,
    std::function<void(std::shared_ptr<const DecodedPicture>)> done) {
  InBackground(
      [bytes = std::move(bytes), fitWidth, fitHeight]() -> std::shared_ptr<const DecodedPicture> {
        try {
          return DecodeToFit(bytes ? bytes->view() : std::string_view(), fitWidth, fitHeight);
        } catch (...) {  // out of memory: the picture cannot be shown, and that is said
          return std::make_shared<const DecodedPicture>();
        }
      },
      std::move(done));
}

}  // namespace gallery
