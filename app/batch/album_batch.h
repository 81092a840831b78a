#pragma once

// Many albums saved one after another without a window (`--save`): a few albums at a time run
// on AlbumDownload (app/engine/album_download.h), so that the pages of the next albums are on
// their way while the pictures of the last ones arrive, and the connections never idle between
// albums. It lives on the thread its door posts to and never waits there.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/engine/album_download.h"
#include "app/startup/batch_words.h"

namespace gallery {

// What a batch tells whoever prints it; each runs on the batch's thread.
class BatchListener {
 public:
  virtual ~BatchListener() = default;
  // Something moved: a picture settled, a page was read.
  virtual void Progressed(const BatchProgress& progress) = 0;
  // An album ended, saved whole or not.
  virtual void AlbumEnded(const AlbumDownloadReport& report, const BatchProgress& progress) = 0;
  // Every album ended; allSaved is false when any picture or page failed.
  virtual void Finished(const BatchProgress& progress, bool allSaved) = 0;
};

// Albums at once: enough that a page's round trip hides behind the pictures of the albums
// before it; more would only hold more pictures in memory.
inline constexpr int kAlbumsAtOnce = 3;

class AlbumBatch {
 public:
  AlbumBatch(AlbumDownloadSettings settings, std::vector<Text> ids, BackgroundWork::Door door,
             BatchListener& listener, int albumsAtOnce = kAlbumsAtOnce);
  AlbumBatch(const AlbumBatch&) = delete;
  AlbumBatch& operator=(const AlbumBatch&) = delete;

  // Starts the first albums; the listener hears the rest.
  void Start();

 private:
  struct Running {
    AlbumDownloadReport last;  // its latest report
    std::shared_ptr<AlbumDownload> download;
  };
  void StartNext();
  void Reported(std::size_t slot, const AlbumDownloadReport& report);
  [[nodiscard]] BatchProgress Progress() const;

  const AlbumDownloadSettings settings_;
  const std::vector<Text> ids_;
  const BackgroundWork::Door door_;
  BatchListener& listener_;
  const int albumsAtOnce_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::chrono::steady_clock::time_point started_;
  std::size_t next_ = 0;          // the next album of ids_ to start
  std::vector<Running> running_;  // by the album's place in ids_
  BatchProgress ended_;           // what the ended albums add up to
  bool allSaved_ = true;
};

}  // namespace gallery
