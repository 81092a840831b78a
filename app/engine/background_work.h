#pragma once

// The process's background work: decoding (pictures, pages) on a small pool sized to the
// machine, and saving on a lane of its own, so that a desktop folder that hangs never holds up
// an album, and a picture that takes long to decode never holds up a save. Results go back to
// the window thread through `post`. `main` owns it and hands it to the engine and the window.
// Nothing here waits for a download: transfers run on the transfer loop (web/transfer.h).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/engine/saving.h"
#include "app/pictures/picture_decoder.h"
#include "platform/held_data.h"
#include "platform/worker_pool.h"
#include "text/text.h"

namespace gallery {

// Runs a closure on the window thread later, in the order given. Safe from any thread.
using Post = std::function<void(std::function<void()>)>;

// Decoding threads: one per core, at least two so that one large picture never stalls the rest,
// and at most four: past that they add memory and threads (the program keeps to a dozen) more
// than speed for seventeen pictures.
[[nodiscard]] std::size_t DecodeThreads();
// Background threads run below the window thread's priority: they must not make the window wait.
inline constexpr int kBackgroundNiceness = 5;

class BackgroundWork {
 public:
  // Saves are done by `save` (SavePictureBytes unless a test says otherwise).
  using SaveFn = std::function<SaveOutcome(std::string_view)>;
  explicit BackgroundWork(
      Post post, std::size_t decodeThreads = DecodeThreads(),
      SaveFn save = [](std::string_view bytes) { return SavePictureBytes(bytes); });
  // Waits for the running jobs; queued ones are dropped and their results never posted.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // A way in for the transfer loop's completions, which may run after this is gone: then
  // nothing is done. Copyable, safe from any thread.
  class Door {
   public:
    // Runs job on a decoding thread. The engine reads fetched pages and pictures here.
    void Decode(std::function<void()> job) const;
    // Runs job on the saving lane, after the saves handed over before it.
    void Save(std::function<void()> job) const;
    // Runs fn on the window thread (through post).
    void ToWindow(std::function<void()> fn) const;

   private:
    friend class BackgroundWork;
    struct Lanes;
    std::weak_ptr<Lanes> lanes_;
  };
  [[nodiscard]] Door door() const;

  // Saves bytes to the desktop folder on the saving lane and hands the outcome to done on the
  // window thread. Returns how many saves are ahead of this one (0: it starts now), so that the
  // window can say that it waits.
  int SaveInBackground(std::shared_ptr<const HeldData> bytes,
                       std::function<void(SaveOutcome)> done);
  // SavePictureAs on the saving lane, replacing a file only when it stood there by answeredAt (the
  // moment a save-as dialog, which asks before replacing, answered); the outcome goes to done on
  // the window thread. The window thread itself never looks at the folder.
  // SaveAsInBackground(bytes, "/home/ann/a-01.png", std::chrono::system_clock::now(), done).
  int SaveAsInBackground(std::shared_ptr<const HeldData> bytes, std::string path,
                         std::chrono::system_clock::time_point answeredAt,
                         std::function<void(SaveOutcome)> done);
  // Whether the desktop folder was there when the saving lane last looked (at start and after
  // each save), so that the window need not look itself.
  [[nodiscard]] bool DesktopSeen() const { return desktopSeen_->load(); }
  // Decodes bytes to fit fitWidth × fitHeight (0 for both: full size) and hands the picture to
  // done on the window thread; an empty picture when the bytes are none the program can show.
  // DecodeInBackground(bytes, 1876, 1292, show) for a closer look.
  void DecodeInBackground(std::shared_ptr<const HeldData> bytes, int fitWidth, int fitHeight,
                          std::function<void(std::shared_ptr<const DecodedPicture>)> done);
  // Runs work on a decoding thread, then `then` on the window thread; neither runs once this is
  // gone. The window prepares animation frames this way.
  void RunInBackground(std::function<void()> work, std::function<void()> then);
  // Removes what saves cut short by a crash left in the desktop folder, on the saving lane.
  void SweepDesktop();

 private:
  int Save(std::function<SaveOutcome()> save, std::function<void(SaveOutcome)> done);

  SaveFn save_;
  std::shared_ptr<std::atomic<int>> savesPending_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> desktopSeen_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Door::Lanes> lanes_;
};

}  // namespace gallery
