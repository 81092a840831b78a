#include "app/engine/album_engine.h"

#include <algorithm>
#include <ctime>

#include "app/engine/page_address.h"
#include "app/engine/picture_request.h"
#include "text/gbk_literal.h"
#include "text/number_text.h"
#include "text/text_ops.h"
#include "web/curl_loop.h"
#include "web/winhttp_fetch.h"

namespace gallery {
namespace {

Text AlbumLabel(const Text& id) { return GbkLiteral("相册 ") + id; }

// The address after what the status says: "  address", or "  address, 经代理 proxy". Last, so
// that what happened and what to do stay in view when a small window cuts the line short.
Text Where(const Text& url) { return "  " + PageAddressWords(url); }

// When a stored copy came, in the local time: "2026-12-13 22:10".
Text StoredTime(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[32] = {};
  if (!localtime_r(&when, &local) ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) {
    return Text("?");
  }
  return Text(text);
}

// The older of two stored copies' times; a picture fresh from the site adds none.
std::optional<std::int64_t> Older(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

AlbumEngine::AlbumEngine(Controls& controls, EngineSettings settings, BackgroundWork& work)
    : controls_(controls),
      settings_(std::move(settings)),
      work_(work),
      oneAtATime_(settings_.connectionsPerHost <= 1) {
  SetMaxHostConnections(settings_.connectionsPerHost);
}

AlbumEngine::~AlbumEngine() {
  *alive_ = false;
  if (listFetch_) listFetch_->Cancel();
  for (const std::optional<Text>* id : {&shownId_, &aheadId_}) {
    if (StoredAlbum* album = *id ? store_.Find(**id) : nullptr) store_.StopLoading(*album);
  }
}

template <typename Fn>
auto AlbumEngine::Later(Fn fn) {
  return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](auto&&... args) mutable {
    if (const auto live = alive.lock(); live && *live) fn(std::forward<decltype(args)>(args)...);
  };
}

// Every fetch hands back exactly one result, a cancelled one included, so that the count of
// fetches under way stays true. A failed or cancelled one skips the decoding threads.
template <typename Result, typename Read, typename Handle>
void AlbumEngine::Fetch(JobKind kind, StoredAlbum* album, TransferRequest request, bool revalidate,
                        Read read, Handle handle) {
  auto done = Later([this, handle = std::move(handle)](Result result) mutable {
    handle(std::move(result));
    JobDone();
  });
  auto finished = [door = work_.door(), read = std::move(read), done = std::move(done)](
                      TransferResult fetched, TryOutcome outcome) mutable {
    if (!outcome.ok) {
      DropFetched(std::move(fetched));
      Result result;
      result.outcome = std::move(outcome);
      door.ToWindow([done, result = std::move(result)]() mutable { done(std::move(result)); });
      return;
    }
    door.Decode(
        [door, read, done, fetched = std::move(fetched), outcome = std::move(outcome)]() mutable {
          Result result = read(std::move(fetched), std::move(outcome));
          door.ToWindow([done, result = std::move(result)]() mutable { done(std::move(result)); });
        });
  };
  Pending pending{kind, album ? album->id : Text(), album ? album->epoch : listEpoch_, nullptr};
  CacheUse use{
      .cache = settings_.cache,
      .offLoop = [door = work_.door()](std::function<void()> job) { door.Decode(std::move(job)); },
      .revalidate = revalidate};
  pending.start = [request = std::move(request), policy = settings_.retry, use = std::move(use),
                   finished = std::move(finished)]() mutable {
    return CachedFetch::Start(std::move(request), policy, use, std::move(finished));
  };
  Dispatch(std::move(pending));
}

// ---- Start-up, the list pages and the drop-down ----

void AlbumEngine::HandleWindowCreated() {
  work_.SweepDesktop();
  controls_.SetButtonDisabled(Button::kPrevious, true);
  controls_.SetButtonDisabled(Button::kNext, true);  // nothing to step to before the list
  RequestListPage();
}

// The drop-down catches up with the albums known, in order. The album on screen becomes the
// selection when nothing is selected yet.
void AlbumEngine::LoadAlbumIndex() {
  const std::vector<Text>& items = navigation_.Items();
  for (; indexed_ < items.size(); ++indexed_) controls_.AddComboItem(items[indexed_]);
  if (controls_.GetCurrentItem() == -1 && shownId_ && !shownId_->empty()) {
    const auto shown = std::find(items.begin(), items.end(), *shownId_);
    if (shown != items.end()) controls_.SetCurrentItem(static_cast<int>(shown - items.begin()));
  }
  UpdateButtons();
  MaybeFetchAhead();  // the album after the one on screen may have just become known
}

// Asks for the list page that is due, if any; one at a time.
void AlbumEngine::RequestListPage() {
  const std::optional<int> due = navigation_.DueListPage();
  if (listFetching_ || !due) return;
  const int page = *due;
  listPage_ = page;
  const bool awaited = !shownId_ || shownId_->empty();
  if (awaited) stopped_ = false;
  TransferRequest request;
  if (WinHttpRequest(ListPageAddress(page), {.caFile = settings_.caFile}, &request) != 0) {
    ShowListFailure(GbkLiteral("无法打开相册列表: 地址无效 (F5 重试)") +
                    Where(ListPageAddress(page)));
    return;
  }
  listFetching_ = true;
  if (awaited) controls_.SetStatus(GbkLiteral("正在打开相册列表…") + Where(ListPageAddress(page)));
  Fetch<ListPageResult>(
      JobKind::kList, nullptr, std::move(request), firstListFailed_,
      [](TransferResult fetched, TryOutcome outcome) {
        return ReadListPage(std::move(fetched), std::move(outcome));
      },
      [this, page, epoch = listEpoch_](ListPageResult r) {
        if (epoch == listEpoch_) OnListPage(page, std::move(r));
      });
  UpdateWaiting();
}

Text AlbumEngine::ListPageAddress(int page) const {
  return page == 1 ? FirstListPageUrl(settings_.site) : ListPageUrl(settings_.site, ToText(page));
}

// Whether the window has nothing to show but the list page on its way.
bool AlbumEngine::ListAwaited() const { return listFetching_ && (!shownId_ || shownId_->empty()); }

void AlbumEngine::OnListPage(int page, ListPageResult result) {
  listFetching_ = false;
  if (!result.outcome.ok) {
    const Text where = Where(ListPageAddress(page));
    const Text& why = result.outcome.why;
    ListPageFailed(
        page, result.outcome.status,
        stopped_ ? GbkLiteral("已停止打开相册列表 (F5 重试)") + where
                 : GbkLiteral("无法打开相册列表: ") + why + GbkLiteral(" (F5 重试)") + where,
        GbkLiteral("无法打开下一页相册列表: ") + why + GbkLiteral(" (下一页 重试)") + where);
    return;
  }
  if (page == 1 && result.ids.empty()) {
    // The first page came but holds no album link in the site's form (other markup): rather than
    // an empty window, the address is named, and the page stays due for F5 or "下一页". A later
    // page without albums is the site's end, as one that brings no new album is.
    const Text said = GbkLiteral("相册列表里没有相册: ") + ListPageAddress(page);
    ListPageFailed(page, 0, said, said);
    return;
  }
  if (page == 1) firstListFailed_ = false;
  (void)navigation_.ListPageArrived(page, result.ids);
  // The start-up album: shown once the first list page is there, also when it came late.
  if (page == 1 && (!shownId_ || shownId_->empty())) {
    ShowAlbum(settings_.startAlbum.value_or(result.firstId), kStopAtForeign);
  }
  LoadAlbumIndex();
  // A step from the last album waited for this page.
  const int current = controls_.GetCurrentItem();
  if (navigation_.StepWaiting()) {
    if (const std::optional<int> next = navigation_.TakeWaitingStep(current)) {
      ShowItem(*next, kSkipForeign);
      navigation_.CountRun();
    }
  }
  UpdateButtons();
  UpdateStatus();
  RequestListPage();
}

void AlbumEngine::ListPageFailed(int page, long status, const Text& firstPageStatus,
                                 const Text& waitedStatus) {
  // The page stays due for the next "下一页"; a missing page after the first ends the albums.
  const bool waited = navigation_.StepWaiting();
  navigation_.ListPageFailed(page, status == 404 || status == 410);
  if (page == 1) {
    firstListFailed_ = true;
    if (!shownId_ || shownId_->empty()) ShowListFailure(firstPageStatus);
  }
  UpdateButtons();
  UpdateStatus();
  if (waited && !navigation_.AtEnd()) controls_.SetStatus(waitedStatus);
}

void AlbumEngine::ShowListFailure(const Text& status) {
  shownId_ = Text();
  Render();
  controls_.SetStatus(status);
}

// ---- Navigation ----

void AlbumEngine::NextAlbum() {
  const int current = controls_.GetCurrentItem();
  const std::optional<int> next = navigation_.NextItem(current);
  if (navigation_.Items().empty()) {
    RequestListPage();  // the first list page, asked for again
    return;
  }
  if (!next) {
    // The last album known: the next list page may hold more.
    if (navigation_.WaitForMore()) {
      controls_.SetStatus(GbkLiteral("正在打开下一页相册列表…"));
      RequestListPage();
    }
    UpdateButtons();
    return;
  }
  ShowItem(*next, kSkipForeign);
  navigation_.CountRun();
  RequestListPage();
}

// A step elsewhere ends a wait of "下一页" for the next list page: the page is still taken in, but
// the window no longer moves on by itself when it comes.
void AlbumEngine::PreviousAlbum() {
  if (controls_.GetCurrentItem() <= 0) return;
  navigation_.DropWaitingStep();
  ShowItem(controls_.GetCurrentItem() - 1, kStopAtForeign);
}

void AlbumEngine::ChooseAlbum(int index) {
  navigation_.DropWaitingStep();
  ShowItem(index, kSkipForeign);
}

void AlbumEngine::ShowItem(int item, bool stopAtForeign) {
  controls_.SetCurrentItem(item);
  ShowAlbum(controls_.GetComboText(), stopAtForeign);
  UpdateButtons();
}

void AlbumEngine::ReloadAlbum() {
  // On the last album, the site may have more by now.
  if (navigation_.AtEnd()) {
    navigation_.LookForMore();
    UpdateButtons();
  }
  if (!shownId_ || shownId_->empty()) {
    if (firstListFailed_) RequestListPage();
    return;
  }
  const Text id = *shownId_;
  if (StoredAlbum* album = store_.Find(id); album && album->page == StoredAlbum::Page::kReady) {
    Refresh(*album);
    return;
  }
  store_.Forget(id);
  shownId_.reset();
  ShowAlbum(id, shownStop_, /*revalidate=*/true);
}

// The album stays as it is shown while its page and pictures are asked for again; each answer
// that brings something replaces what it kept, and one that fails leaves it.
void AlbumEngine::Refresh(StoredAlbum& album) {
  store_.StopLoading(album);
  album.refreshWhy = Text();
  FetchPage(album, JobKind::kShown, /*refresh=*/true, /*revalidate=*/true);
  Render();
}

void AlbumEngine::StopWaiting() {
  StoredAlbum* album = shownId_ && !shownId_->empty() ? store_.Find(*shownId_) : nullptr;
  if (album && album->page == StoredAlbum::Page::kLoading) {
    store_.StopLoading(*album);  // its result, when it still comes, is dropped
    album->page = StoredAlbum::Page::kFailed;
    stopped_ = true;
    Render();
    return;
  }
  if (!ListAwaited()) return;
  // The fetch ends here and now; one still queued never starts.
  ++listEpoch_;
  if (listFetch_) listFetch_->Cancel();
  stopped_ = true;
  ListPageResult stopped;
  stopped.outcome.why = GbkLiteral("已停止");
  OnListPage(listPage_, std::move(stopped));
}

// "上一页" has nothing to go back to on the first album; "下一页" nothing ahead once the last
// album is known to be the last.
void AlbumEngine::UpdateButtons() {
  const int current = controls_.GetCurrentItem();
  controls_.SetButtonDisabled(Button::kPrevious, current <= 0);
  controls_.SetButtonDisabled(Button::kNext, !navigation_.HasNext(current));
}

// ---- Showing an album ----

void AlbumEngine::ShowAlbum(const Text& albumId, bool stopAtForeign, bool revalidate) {
  // Whatever was loading for another album stops; an album fetched ahead and now shown goes on.
  for (std::optional<Text>* other : {&shownId_, &aheadId_}) {
    if (*other && **other != albumId) {
      if (StoredAlbum* album = store_.Find(**other)) store_.StopLoading(*album);
    }
  }
  aheadId_.reset();
  shownId_ = albumId;
  shownStop_ = stopAtForeign;
  stopped_ = false;
  // Fetches still waiting for an album fetched ahead now work for the album on screen.
  for (Pending& pending : queued_) {
    if (pending.kind == JobKind::kAhead && pending.album == albumId) pending.kind = JobKind::kShown;
  }
  if (!albumId.empty()) {
    StoredAlbum& album = store_.Obtain(albumId);
    Load(album, stopAtForeign, JobKind::kShown, revalidate);
    store_.Trim({albumId});
  }
  Render();
  OnShownProgress();
}

// Starts what the album still lacks: its page, or the wanted pictures not kept (failed ones are
// not kept: they are asked for again).
void AlbumEngine::Load(StoredAlbum& album, bool stopAtForeign, JobKind kind, bool revalidate) {
  switch (album.page) {
    case StoredAlbum::Page::kNone:
    case StoredAlbum::Page::kFailed:
      FetchPage(album, kind, /*refresh=*/false, revalidate);
      return;
    case StoredAlbum::Page::kLoading:
      return;
    case StoredAlbum::Page::kReady:
      break;
  }
  for (const BoxPicture& picture : album.Wanted(stopAtForeign)) {
    const BoxState state = album.boxes[picture.box].state;
    if (state == BoxState::kEmpty || state == BoxState::kFailed) {
      FetchPictureFor(album, picture, kind, /*refresh=*/false, revalidate);
    }
  }
}

void AlbumEngine::FetchPage(StoredAlbum& album, JobKind kind, bool refresh, bool revalidate) {
  TransferRequest request;
  if (WinHttpRequest(AlbumPageUrl(settings_.site, album.id), {.caFile = settings_.caFile},
                     &request) != 0) {
    if (refresh) {
      album.refreshWhy = GbkLiteral("地址无效");
      return;
    }
    album.page = StoredAlbum::Page::kFailed;
    album.pageWhy = GbkLiteral("地址无效");
    return;
  }
  if (refresh) {
    ++album.refreshing;
  } else {
    album.page = StoredAlbum::Page::kLoading;
  }
  Fetch<AlbumPageResult>(
      kind, &album, std::move(request), revalidate,
      [roots = settings_.site.pictureRoots](TransferResult fetched, TryOutcome outcome) {
        return ReadAlbumPage(std::move(fetched), std::move(outcome), roots);
      },
      [this, id = album.id, epoch = album.epoch, refresh](AlbumPageResult r) {
        OnAlbumPage(id, epoch, refresh, std::move(r));
      });
}

void AlbumEngine::FetchPictureFor(StoredAlbum& album, const BoxPicture& picture, JobKind kind,
                                  bool refresh, bool revalidate) {
  // Only a picture the box holds is refreshed in place; any other box loads as it would.
  refresh = refresh && album.boxes[picture.box].state == BoxState::kPicture;
  std::optional<TransferRequest> request =
      PictureRequest(picture.address, settings_.site, settings_.pictureTimeouts, settings_.caFile);
  if (!request) {
    if (!refresh) {
      album.boxes[picture.box] =
          StoredBox{BoxState::kFailed, nullptr, nullptr, GbkLiteral("地址无效")};
    }
    return;
  }
  // A large picture goes into the disk cache's folder as it arrives and is kept there, mapped,
  // rather than in memory; without a disk cache, into a file of no name, gone with the picture.
  if (settings_.cache) {
    request->spoolAbove = kMappedBodyBytes;
    request->spoolFolder = settings_.cache->SpoolFolder();
  } else if (!settings_.spoolFolder.empty()) {
    request->spoolAbove = kMappedBodyBytes;
    request->spoolFolder = settings_.spoolFolder;
    request->spoolUnnamed = true;
  }
  if (refresh) {
    ++album.refreshing;
  } else {
    album.boxes[picture.box] = StoredBox{BoxState::kLoading, nullptr, nullptr, {}};
  }
  Fetch<PictureResult>(
      kind, &album, std::move(*request), revalidate,
      [w = settings_.fitWidth, h = settings_.fitHeight](TransferResult fetched,
                                                        TryOutcome outcome) {
        return ReadPicture(std::move(fetched), std::move(outcome), w, h);
      },
      [this, id = album.id, epoch = album.epoch, box = picture.box, refresh](PictureResult r) {
        OnPicture(id, epoch, box, refresh, std::move(r));
      });
}

void AlbumEngine::OnAlbumPage(const Text& id, std::uint64_t epoch, bool refresh,
                              AlbumPageResult result) {
  StoredAlbum* album = store_.Find(id);
  if (!album || album->epoch != epoch) return;  // stopped or forgotten meanwhile
  if (refresh) {
    OnRefreshedPage(*album, std::move(result));
    return;
  }
  album->storedCopy = result.outcome.storedCopy;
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
    Load(*album, kSkipForeign, JobKind::kAhead);
  }
}

// A refreshed page that came from the site starts the refresh of the pictures it lists; one that
// did not leaves the album as it was, and says why.
void AlbumEngine::OnRefreshedPage(StoredAlbum& album, AlbumPageResult result) {
  --album.refreshing;
  const bool stop = shownId_ == album.id ? shownStop_ : kSkipForeign;
  if (!result.outcome.ok || result.outcome.storedCopy) {
    album.refreshWhy = result.outcome.why;
    // Pictures the refresh stopped while they were loading are asked for as before.
    Load(album, stop, JobKind::kShown);
  } else {
    album.storedCopy.reset();
    album.skipping = std::move(result.skipping);
    album.stopping = std::move(result.stopping);
    for (const BoxPicture& picture : album.Wanted(stop)) {
      const BoxState state = album.boxes[picture.box].state;
      if (state != BoxState::kLoading) {
        FetchPictureFor(album, picture, JobKind::kShown, /*refresh=*/true, /*revalidate=*/true);
      }
    }
  }
  if (shownId_ == album.id) {
    Render();
    OnShownProgress();
  }
}

void AlbumEngine::OnPicture(const Text& id, std::uint64_t epoch, BoxNumber box, bool refresh,
                            PictureResult result) {
  StoredAlbum* album = store_.Find(id);
  if (!album || album->epoch != epoch) return;
  StoredBox& stored = album->boxes[box];
  if (refresh) {
    --album->refreshing;
    // What the site did not bring anew leaves the picture shown as it is.
    if (!result.outcome.ok || result.outcome.storedCopy) {
      if (album->refreshWhy.empty()) album->refreshWhy = result.outcome.why;
      if (shownId_ == id) UpdateStatus();
      return;
    }
  }
  if (result.outcome.ok) album->storedCopy = Older(album->storedCopy, result.outcome.storedCopy);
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
  const std::vector<Text>& items = navigation_.Items();
  if (items.empty()) return std::nullopt;
  const std::optional<int> next = navigation_.NextItem(std::max(controls_.GetCurrentItem(), 0));
  if (!next || (shownId_ && items[*next] == *shownId_)) return std::nullopt;
  return items[*next];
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
  Load(album, kSkipForeign, JobKind::kAhead);
  store_.Trim({*shownId_, *next});
}

// ---- What the window shows ----

void AlbumEngine::Render() {
  const StoredAlbum* album = shownId_ && !shownId_->empty() ? store_.Find(*shownId_) : nullptr;
  for (BoxNumber box : kAllBoxes) RenderBox(album, box);
  UpdateStatus();
}

void AlbumEngine::RenderBox(const StoredAlbum* album, BoxNumber box) {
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
  controls_.SetPicture(box.number(), content);
}

void AlbumEngine::UpdateStatus() {
  UpdateWaiting();
  const StoredAlbum* album = shownId_ && !shownId_->empty() ? store_.Find(*shownId_) : nullptr;
  if (!album) {
    if (!firstListFailed_ && shownId_) controls_.SetStatus(Text());
    return;
  }
  const Text label = AlbumLabel(album->id);
  if (album->page != StoredAlbum::Page::kReady) {
    const Text where = Where(AlbumPageUrl(settings_.site, album->id));
    if (album->page == StoredAlbum::Page::kFailed && stopped_) {
      controls_.SetStatus(GbkLiteral("已停止打开") + label + GbkLiteral(" (F5 重试)") + where);
    } else if (album->page == StoredAlbum::Page::kFailed) {
      controls_.SetStatus(GbkLiteral("无法打开") + label + ": " + album->pageWhy +
                          GbkLiteral(" (F5 重试)") + where);
    } else {
      controls_.SetStatus(GbkLiteral("正在打开") + label + GbkLiteral("…") + where);
    }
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
  } else if (album->refreshing > 0) {
    controls_.SetStatus(label + GbkLiteral("  正在刷新…"));
  } else if (!album->refreshWhy.empty()) {
    controls_.SetStatus(GbkLiteral("无法刷新") + label + ": " + album->refreshWhy +
                        GbkLiteral(", 仍显示原来的内容 (F5 重试)"));
  } else if (album->storedCopy) {
    Text said = label + GbkLiteral("  无法连接网站, 显示的是 ") + StoredTime(*album->storedCopy) +
                GbkLiteral(" 存下的副本");
    if (failed > 0) said += GbkLiteral(", ") + ToText(failed) + GbkLiteral(" 张图片未能载入");
    controls_.SetStatus(said + GbkLiteral(" (F5 重试)"));
  } else if (failed > 0) {
    controls_.SetStatus(label + ": " + ToText(failed) + GbkLiteral(" 张图片未能载入 (F5 重试)"));
  } else if (navigation_.StepWaiting()) {
    controls_.SetStatus(label + GbkLiteral("  正在打开下一页相册列表…"));
  } else if (navigation_.AtEnd() && !navigation_.HasNext(controls_.GetCurrentItem())) {
    controls_.SetStatus(label + GbkLiteral("  (最后一个相册)"));
  } else {
    controls_.SetStatus(label);
  }
}

// The window shows that it waits while the screen has nothing to show but a page on its way.
void AlbumEngine::UpdateWaiting() {
  const StoredAlbum* album = shownId_ && !shownId_->empty() ? store_.Find(*shownId_) : nullptr;
  controls_.SetWaiting(ListAwaited() || (album && album->page == StoredAlbum::Page::kLoading));
}

// ---- Fetches in turn ----

void AlbumEngine::Dispatch(Pending pending) {
  queued_.push_back(std::move(pending));
  DispatchQueued();
}

// Called once a fetch's result has been handled (so the fetches it makes are queued before the
// next is chosen).
void AlbumEngine::JobDone() {
  --inFlight_;
  DispatchQueued();
}

// With one connection per host, one fetch at a time: the album on screen first, then list pages,
// then the album ahead, each in the order asked for. Otherwise all at once. A fetch for an album
// that stopped loading meanwhile is dropped unstarted.
void AlbumEngine::DispatchQueued() {
  while (!queued_.empty() && (!oneAtATime_ || inFlight_ == 0)) {
    auto next = queued_.begin();
    for (JobKind kind : {JobKind::kShown, JobKind::kList, JobKind::kAhead}) {
      next = std::find_if(queued_.begin(), queued_.end(),
                          [kind](const Pending& p) { return p.kind == kind; });
      if (next != queued_.end()) break;
    }
    Pending pending = std::move(*next);
    queued_.erase(next);
    StoredAlbum* album = pending.album.empty() ? nullptr : store_.Find(pending.album);
    if (!pending.album.empty() && (!album || album->epoch != pending.epoch)) continue;
    if (pending.kind == JobKind::kList && pending.epoch != listEpoch_) continue;
    ++inFlight_;
    std::shared_ptr<CachedFetch> fetch = pending.start();
    if (album) {
      album->fetches.push_back(fetch);
    } else {
      listFetch_ = std::move(fetch);
    }
  }
}

// ---- Saving the album on screen ----

std::shared_ptr<AlbumDownload> AlbumEngine::SaveShownAlbum(std::string base,
                                                           AlbumDownload::Report report) {
  if (!shownId_ || shownId_->empty()) return nullptr;
  // The pictures the boxes show are saved as they are; an album whose page is not read yet is
  // read by the download itself.
  std::optional<KnownAlbum> known;
  if (const StoredAlbum* album = store_.Find(*shownId_);
      album && album->page == StoredAlbum::Page::kReady) {
    known.emplace();
    known->pictures = album->Wanted(shownStop_);
    for (const BoxPicture& picture : known->pictures) {
      const StoredBox& stored = album->boxes[picture.box];
      if (stored.state == BoxState::kPicture) known->bytes[picture.box] = stored.bytes;
    }
  }
  AlbumDownloadSettings download{
      .site = settings_.site,
      .retry = settings_.retry,
      .pictureTimeouts = settings_.pictureTimeouts,
      .caFile = settings_.caFile,
      .base = std::move(base),
      .spoolFolder = settings_.cache ? settings_.cache->SpoolFolder() : settings_.spoolFolder};
  return AlbumDownload::Start(std::move(download), *shownId_, std::move(known), work_.door(),
                              std::move(report));
}

}  // namespace gallery
