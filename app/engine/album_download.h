#pragma once

// One album saved whole into a folder of its own (app/engine/album_files.h): its page is fetched
// and read unless its pictures are known already, each picture not yet in the folder is fetched
// (pictures already at hand are not), and each is saved on the saving lane, whole or absent. The
// window's "保存整个相册" and the command line's --save both run on it. Nothing waits: fetches
// run on the transfer loop, reading and saving on the background work's lanes, and reports reach
// the owner's thread through the door's post, in the order they were made.
//
// auto download = AlbumDownload::Start(settings, "1004", std::nullopt, work.door(), report);
// download->Stop();  // Esc: what is whole stays, nothing more is fetched or written

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/background_work.h"
#include "app/engine/fetch_outcome.h"
#include "app/engine/page_extraction.h"
#include "app/engine/site.h"
#include "platform/held_data.h"
#include "web/wininet_fetch.h"

namespace gallery {

class RetryingFetch;

struct AlbumDownloadSettings {
  GallerySite site{};
  RetryPolicy retry{};
  PictureTimeouts pictureTimeouts{};
  std::string caFile{};
  // Where album folders go (bytes, ending in "/"); empty: the desktop folder.
  std::string base{};
  // Where pictures past 1 MB wait between their arrival and their save, in files of no name
  // ("/" at its end); empty: in memory.
  std::string spoolFolder{};
};

// What the window holds of the album on screen: its pictures, and the bytes of those that have
// arrived (null for the others).
struct KnownAlbum {
  std::vector<BoxPicture> pictures;
  PerBox<std::shared_ptr<const HeldData>> bytes;
};

struct PictureFailure {
  BoxNumber box;
  Text address;
  Text why;  // GBK, as a box says it: "服务器拒绝 404"
};

// How far an album's download is. `finished` comes once, in the last report.
struct AlbumDownloadReport {
  Text id;
  std::string folder;  // the album's folder (bytes); empty until it is known
  bool pageRead = false;
  int total = 0;         // pictures the album has (known once its page is read)
  int saved = 0;         // written now
  int alreadyThere = 0;  // whole in the folder before, not written again
  std::uint64_t bytesFetched = 0;
  std::vector<PictureFailure> failures;
  // Why nothing of the album can be saved (its page could not be had, it has no picture, its
  // folder cannot be made); empty otherwise.
  Text pageWhy;
  bool stopped = false;
  bool finished = false;

  // Pictures whose end is known: saved, there already, or failed.
  [[nodiscard]] int Settled() const {
    return saved + alreadyThere + static_cast<int>(failures.size());
  }
  // Whether every picture of the album is whole in its folder.
  [[nodiscard]] bool Complete() const {
    return finished && !stopped && pageRead && pageWhy.empty() && failures.empty();
  }
};

class AlbumDownload : public std::enable_shared_from_this<AlbumDownload> {
 public:
  // Runs on the owner's thread (through the door's post) after each step, and once at the end.
  using Report = std::function<void(const AlbumDownloadReport&)>;

  // Starts saving album albumId into AlbumFolder(settings.base, albumId). With `known`, its
  // pictures are taken from there and the page is not fetched. The download keeps itself alive
  // until it has finished; holding the pointer is only needed to stop it.
  [[nodiscard]] static std::shared_ptr<AlbumDownload> Start(AlbumDownloadSettings settings,
                                                            Text albumId,
                                                            std::optional<KnownAlbum> known,
                                                            BackgroundWork::Door door,
                                                            Report report);
  // Ends it now: fetches under way are cancelled, saves not yet begun are not made, and the last
  // report says `stopped`. Files already whole stay. Safe from any thread, any number of times.
  void Stop();

  AlbumDownload(AlbumDownloadSettings settings, Text albumId, BackgroundWork::Door door,
                Report report);

 private:
  void FetchPage();
  void Begin(std::vector<BoxPicture> pictures, PerBox<std::shared_ptr<const HeldData>> known);
  void FetchPicture(const BoxPicture& picture);
  void SaveOnLane(BoxPicture picture, std::shared_ptr<const HeldData> bytes);
  // Under the lock: the report goes to the owner, and the download ends when all is settled.
  void ReportLocked();
  void FailLocked(BoxNumber box, const Text& address, const Text& why);

  const AlbumDownloadSettings settings_;
  const BackgroundWork::Door door_;
  const Report report_;
  std::mutex mutex_;
  AlbumDownloadReport state_;
  std::vector<std::shared_ptr<RetryingFetch>> fetches_;
};

}  // namespace gallery
