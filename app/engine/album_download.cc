/*
 * Downloads one album into its folder and reports progress through a Report callback posted to the
 * window thread. Start either reads the album page (FetchPage, then ReadAlbumPage on the decode
 * lane) or takes pictures that are already known. Begin then works on the saving lane: it makes
 * the folder, saves bytes already held, counts files already on disk and hands the rest to
 * FetchPicture, whose bodies end in SaveOnLane. All counters live in state_ under mutex_.
 * ReportLocked decides when the download is finished, and nothing is reported after that.
 */
#include "app/engine/album_download.h"

#include "app/engine/album_files.h"
#include "app/engine/album_jobs.h"
#include "app/engine/picture_request.h"
#include "app/engine/retrying_fetch.h"
#include "app/engine/saving.h"
#include "platform/file_write.h"
#include "text/gbk_literal.h"
#include "web/disk_cache.h"
#include "web/winhttp_fetch.h"

namespace gallery {
std::shared_ptr<AlbumDownload> AlbumDownload::Start(AlbumDownloadSettings settings, Text albumId,
                                                    std::optional<KnownAlbum> known,
                                                    BackgroundWork::Door door, Report report) {
  // The object is made shared before any work starts, because FetchPage and Begin pass
  // shared_from_this() into their callbacks, which keeps the download alive until those callbacks
  // run.
  auto download = std::make_shared<AlbumDownload>(std::move(settings), std::move(albumId),
                                                  std::move(door), std::move(report));
  if (known) {
    download->Begin(std::move(known->pictures), std::move(known->bytes));
  } else {
    download->FetchPage();
  }
  return download;
}

AlbumDownload::AlbumDownload(AlbumDownloadSettings settings, Text albumId,
                             BackgroundWork::Door door, Report report)
    : settings_(std::move(settings)), door_(std::move(door)), report_(std::move(report)) {
  // The desktop folder is looked up on the saving lane, like every path the program saves to.
  if (!settings_.base.empty()) state_.folder = AlbumFolder(settings_.base, albumId);
  state_.id = std::move(albumId);
}

void AlbumDownload::Stop() {
  std::vector<std::shared_ptr<RetryingFetch>> running;
  {
    const std::lock_guard lock(mutex_);
    // A second Stop, or one after the end, does nothing.
    if (state_.stopped || state_.finished) return;
    state_.stopped = true;
    running.swap(fetches_);
    // With stopped set, this report marks the download finished.
    ReportLocked();
  }
  // Outside the lock: a cancelled fetch reports to this object at once.
  for (const auto& fetch : running) fetch->Cancel();
}

void AlbumDownload::FetchPage() {
  TransferRequest request;
  // A request that cannot be built ends the download at once with a page reason, before anything
  // is fetched.
  if (WinHttpRequest(AlbumPageUrl(settings_.site, state_.id), {.caFile = settings_.caFile},
                     &request) != 0) {
    const std::lock_guard lock(mutex_);
    state_.pageWhy = GbkLiteral("地址无效");
    ReportLocked();
    return;
  }
  auto fetch = RetryingFetch::Start(
      std::move(request), settings_.retry,
      [self = shared_from_this()](TransferResult fetched, TryOutcome outcome) mutable {
        if (!outcome.ok) {
          DropFetched(std::move(fetched));
          const std::lock_guard lock(self->mutex_);
          // A stopped download keeps pageWhy empty, so its cancelled page fetch does not read as a
          // page failure.
          if (!self->state_.stopped) self->state_.pageWhy = outcome.why;
          self->ReportLocked();
          return;
        }
        self->door_.Decode(
            [self, fetched = std::move(fetched), outcome = std::move(outcome)]() mutable {
              // The page is parsed on the decode lane rather than inside the fetch callback.
              AlbumPageResult page = ReadAlbumPage(std::move(fetched), std::move(outcome),
                                                   self->settings_.site.pictureRoots);
              if (!page.outcome.ok) {
                const std::lock_guard lock(self->mutex_);
                self->state_.pageWhy = page.outcome.why;
                self->ReportLocked();
                return;
              }
              self->Begin(std::move(page.skipping), {});
            });
      });
  const std::lock_guard lock(mutex_);
  // Kept so that Stop can cancel it.
  fetches_.push_back(std::move(fetch));
}

void AlbumDownload::Begin(std::vector<BoxPicture> pictures,
                          PerBox<std::shared_ptr<const HeldData>> known) {
  {
    const std::lock_guard lock(mutex_);
    if (state_.finished) return;
    state_.pageRead = true;
    // total is the number of pictures that must settle; ReportLocked compares Settled() against
    // it. Example: with 17 pictures the download ends once Settled() reaches 17.
    state_.total = static_cast<int>(pictures.size());
    // An album without a picture to save is no album saved.
    if (pictures.empty()) state_.pageWhy = GbkLiteral("相册里没有图片");
    ReportLocked();
    // The empty-album reason set above finishes the download in ReportLocked, so nothing is sent
    // to the saving lane.
    if (state_.finished) return;
  }
  // What the folder holds already is looked at on the saving lane, like every file of the
  // program: a folder on a share that hangs never holds up a window or the transfer loop.
  door_.Save([self = shared_from_this(), pictures = std::move(pictures), known = std::move(known)] {
    {
      const std::lock_guard lock(self->mutex_);
      if (self->state_.folder.empty()) {
        self->state_.folder = AlbumFolder(DesktopFolder(), self->state_.id);
      }
    }
    // A folder that cannot be made is found out before anything is fetched for it.
    if (!platform::CreateFolders(self->state_.folder)) {
      const std::lock_guard lock(self->mutex_);
      self->state_.pageWhy = GbkLiteral("无法写入文件夹");
      self->ReportLocked();
      return;
    }
    (void)SweepAlbumFolder(self->state_.folder);
    for (const BoxPicture& picture : pictures) {
      // Bytes already held for a box are saved without a fetch. A file already saved for the box
      // counts as alreadyThere. Only the remaining boxes are fetched.
      if (const std::shared_ptr<const HeldData>& bytes = known[picture.box]) {
        self->SaveOnLane(picture, bytes);
        continue;
      }
      if (!SavedAlbumPicture(self->state_.folder, AlbumPictureStem(self->state_.id, picture.box))
               .empty()) {
        const std::lock_guard lock(self->mutex_);
        // Leaves the loop once the download has finished, for example after Stop.
        if (self->state_.finished) return;
        ++self->state_.alreadyThere;
        self->ReportLocked();
        continue;
      }
      self->FetchPicture(picture);
    }
  });
}

void AlbumDownload::FetchPicture(const BoxPicture& picture) {
  std::optional<TransferRequest> request =
      PictureRequest(picture.address, settings_.site, settings_.pictureTimeouts, settings_.caFile);
  if (!request) {
    const std::lock_guard lock(mutex_);
    FailLocked(picture.box, picture.address, GbkLiteral("地址无效"));
    return;
  }
  // With a spool folder, bodies above kMappedBodyBytes are written there, unnamed, rather than
  // kept in memory.
  if (!settings_.spoolFolder.empty()) {
    request->spoolAbove = kMappedBodyBytes;
    request->spoolFolder = settings_.spoolFolder;
    request->spoolUnnamed = true;
  }
  auto fetch = RetryingFetch::Start(
      std::move(*request), settings_.retry,
      [self = shared_from_this(), picture](TransferResult fetched, TryOutcome outcome) mutable {
        if (!outcome.ok) {
          DropFetched(std::move(fetched));
          const std::lock_guard lock(self->mutex_);
          self->FailLocked(picture.box, picture.address, outcome.why);
          return;
        }
        // A successful answer whose body is plainly no picture counts as a failed box.
        if (PlainlyNoPicture(fetched)) {
          DropFetched(std::move(fetched));
          const std::lock_guard lock(self->mutex_);
          self->FailLocked(picture.box, picture.address, GbkLiteral("不是图片"));
          return;
        }
        auto bytes = TakeBody(fetched);
        {
          const std::lock_guard lock(self->mutex_);
          // bytesFetched counts only the bodies that go on to be saved.
          self->state_.bytesFetched += bytes->size();
        }
        self->door_.Save([self, picture, bytes] { self->SaveOnLane(picture, bytes); });
      });
  bool stopped = false;
  {
    const std::lock_guard lock(mutex_);
    // Stop may have run while this fetch was being started. It has already swapped the list away,
    // so the fetch is cancelled here instead of being tracked.
    stopped = state_.stopped;
    if (!stopped) fetches_.push_back(fetch);
  }
  if (stopped) fetch->Cancel();
}

void AlbumDownload::SaveOnLane(BoxPicture picture, std::shared_ptr<const HeldData> bytes) {
  {
    const std::lock_guard lock(mutex_);
    // A finished download saves nothing more.
    if (state_.finished) return;
  }
  const AlbumPictureOutcome outcome =
      SaveAlbumPicture(bytes->view(), state_.folder, AlbumPictureStem(state_.id, picture.box));
  // Released once the save has been tried, whatever its outcome.
  bytes->Release();
  const std::lock_guard lock(mutex_);
  switch (outcome.kind) {
    case AlbumPictureOutcome::Kind::kSaved:
      ++state_.saved;
      break;
    case AlbumPictureOutcome::Kind::kAlreadyThere:
      ++state_.alreadyThere;
      break;
    case AlbumPictureOutcome::Kind::kFailed:
      // FailLocked reports by itself, hence the return instead of a break.
      FailLocked(picture.box, picture.address, GbkLiteral("无法写入文件夹"));
      return;
  }
  ReportLocked();
}

void AlbumDownload::FailLocked(BoxNumber box, const Text& address, const Text& why) {
  // A stopped download's cancelled fetches are no failures of the album.
  if (!state_.stopped) state_.failures.push_back({box, address, why});
  ReportLocked();
}

void AlbumDownload::ReportLocked() {
  if (state_.finished) return;
  // finished is sticky: the first report with stopped, a page reason, or every picture settled is
  // the last one sent.
  state_.finished = state_.stopped || !state_.pageWhy.empty() ||
                    (state_.pageRead && state_.Settled() >= state_.total);
  // Drops the fetch handles, so the download holds no fetch once it has ended.
  if (state_.finished) fetches_.clear();
  // Posted under the lock, so that reports reach the owner in the order they were made.
  door_.ToWindow([report = report_, snapshot = state_] { report(snapshot); });
}

}  // namespace gallery
