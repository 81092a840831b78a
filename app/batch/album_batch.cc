/*
 * Runs a list of album ids through AlbumDownload, keeping at most albumsAtOnce_ downloads alive.
 * Start launches the first ones, and each finished report adds that album's counts to ended_ and
 * launches the next id. Progress adds ended_ to the latest report of every album still running, so
 * the listener also sees work in flight.
 */
#include "app/batch/album_batch.h"

namespace gallery {

AlbumBatch::AlbumBatch(AlbumDownloadSettings settings, std::vector<Text> ids,
                       BackgroundWork::Door door, BatchListener& listener, int albumsAtOnce)
    : settings_(std::move(settings)),
      ids_(std::move(ids)),
      door_(std::move(door)),
      listener_(listener),
      albumsAtOnce_(albumsAtOnce),
      running_(ids_.size()) {
  // Finished fires once albumsEnded reaches this count.
  ended_.albums = static_cast<int>(ids_.size());
}

void AlbumBatch::Start() {
  started_ = std::chrono::steady_clock::now();
  // With no ids no download ever reports, so Finished is called here at once, with allSaved true.
  if (ids_.empty()) {
    listener_.Finished(Progress(), true);
    return;
  }
  // Example: 5 ids and 3 at once start ids 0, 1 and 2 here; ids 3 and 4 start from Reported as
  // earlier albums end.
  for (int i = 0; i < albumsAtOnce_; ++i) StartNext();
}

void AlbumBatch::StartNext() {
  if (next_ >= ids_.size()) return;
  const std::size_t slot = next_++;
  running_[slot].last.id = ids_[slot];
  // The callback holds only a weak pointer to alive_, so reports that arrive after the batch is
  // destroyed are dropped instead of touching it.
  running_[slot].download = AlbumDownload::Start(
      settings_, ids_[slot], std::nullopt, door_,
      [this, slot, alive = std::weak_ptr<bool>(alive_)](const AlbumDownloadReport& report) {
        if (alive.lock()) Reported(slot, report);
      });
}

void AlbumBatch::Reported(std::size_t slot, const AlbumDownloadReport& report) {
  Running& album = running_[slot];
  album.last = report;
  if (!report.finished) {
    listener_.Progressed(Progress());
    return;
  }
  album.download.reset();
  ++ended_.albumsEnded;
  ended_.albumsRead += report.pageRead;
  ended_.picturesKnown += report.total;
  ended_.picturesSettled += report.Settled();
  ended_.saved += report.saved;
  ended_.alreadyThere += report.alreadyThere;
  // A page that failed counts as one more failure, on top of the album's failed pictures.
  ended_.failed += static_cast<int>(report.failures.size()) + !report.pageWhy.empty();
  ended_.bytes += report.bytesFetched;
  allSaved_ = allSaved_ && report.Complete();
  album.last = AlbumDownloadReport();  // counted in ended_ now
  listener_.AlbumEnded(report, Progress());
  if (ended_.albumsEnded == ended_.albums) {
    listener_.Finished(Progress(), allSaved_);
    return;
  }
  StartNext();
}

BatchProgress AlbumBatch::Progress() const {
  BatchProgress progress = ended_;
  for (const Running& album : running_) {
    if (!album.download) continue;
    progress.albumsRead += album.last.pageRead;
    progress.picturesKnown += album.last.total;
    progress.picturesSettled += album.last.Settled();
    progress.saved += album.last.saved;
    progress.alreadyThere += album.last.alreadyThere;
    progress.failed += static_cast<int>(album.last.failures.size());
    progress.bytes += album.last.bytesFetched;
  }
  progress.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started_);
  return progress;
}

}  // namespace gallery
