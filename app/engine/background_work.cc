/*
 * Runs the process's background jobs on two lowered-priority worker pools held in one shared Lanes
 * object: a decoding pool and a one-thread saving lane. BackgroundWork holds the only owning
 * pointer to the lanes, while each Door holds a weak one, so calls through a Door after the owner
 * is gone do nothing. Every job captures its own copy of post and sends its result back to the
 * window thread through it. The pending-save counter and the desktop flag live behind shared
 * pointers that jobs capture, so they stay alive while any job still refers to them.
 */
#include "app/engine/background_work.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/engine/album_jobs.h"

namespace gallery {

namespace {

// The error_code overload makes a missing or unreadable folder give false instead of throwing.
bool DesktopExists() {
  std::error_code error;
  return std::filesystem::is_directory(DesktopFolder(), error);
}

}  // namespace

std::size_t DecodeThreads() {
  // hardware_concurrency may report 0 when it cannot tell; the clamp turns that into 2. Eight
  // cores give 4.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

// Because the saving pool has one thread, saves and desktop sweeps run one at a time, never side
// by side.
struct BackgroundWork::Door::Lanes {
  Lanes(Post p, std::size_t decodeThreads)
      : post(std::move(p)),
        decode(decodeThreads, kBackgroundNiceness),
        saving(1, kBackgroundNiceness) {}
  Post post;
  platform::WorkerPool decode;
  platform::WorkerPool saving;
};

BackgroundWork::BackgroundWork(Post post, std::size_t decodeThreads, SaveFn save)
    : save_(std::move(save)),
      lanes_(std::make_shared<Door::Lanes>(std::move(post), decodeThreads)) {}

BackgroundWork::~BackgroundWork() {
  // The threads end here, whoever else still holds the lanes for a moment: nothing runs later.
  lanes_->decode.Stop();
  lanes_->saving.Stop();
}

BackgroundWork::Door BackgroundWork::door() const {
  Door door;
  door.lanes_ = lanes_;
  return door;
}

void BackgroundWork::Door::Decode(std::function<void()> job) const {
  // The lock fails once the owner has released the lanes, and the job is then dropped without
  // running.
  if (const std::shared_ptr<Lanes> lanes = lanes_.lock())
    (void)lanes->decode.Submit(std::move(job));
}

void BackgroundWork::Door::Save(std::function<void()> job) const {
  if (const std::shared_ptr<Lanes> lanes = lanes_.lock())
    (void)lanes->saving.Submit(std::move(job));
}

void BackgroundWork::Door::ToWindow(std::function<void()> fn) const {
  if (const std::shared_ptr<Lanes> lanes = lanes_.lock()) lanes->post(std::move(fn));
}

int BackgroundWork::Save(std::function<SaveOutcome()> save, std::function<void(SaveOutcome)> done) {
  // The value taken is the count before the increment: with two saves pending, this save gets 2
  // and the counter becomes 3.
  const int ahead = (*savesPending_)++;
  const bool queued = lanes_->saving.Submit([save = std::move(save), done = std::move(done),
                                             pending = savesPending_, seen = desktopSeen_,
                                             post = lanes_->post]() mutable {
    SaveOutcome outcome = save();
    // The flag is refreshed after every save, so DesktopSeen follows the folder without the window
    // thread looking.
    seen->store(DesktopExists());
    --*pending;
    post([done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
  });
  // When Submit reports that nothing was queued, the increment is undone so the counter does not
  // stay one too high.
  if (!queued) --*savesPending_;
  return ahead;
}

// Bytes mapped from a file are read from it on the saving lane, and leave memory after.
int BackgroundWork::SaveInBackground(std::shared_ptr<const HeldData> bytes,
                                     std::function<void(SaveOutcome)> done) {
  return Save(
      [save = save_, bytes = std::move(bytes)] {
        // Null bytes are passed on as an empty view.
        SaveOutcome outcome = save(bytes ? bytes->view() : std::string_view());
        if (bytes) bytes->Release();
        return outcome;
      },
      std::move(done));
}

int BackgroundWork::SaveAsInBackground(std::shared_ptr<const HeldData> bytes, std::string path,
                                       std::chrono::system_clock::time_point answeredAt,
                                       std::function<void(SaveOutcome)> done) {
  return Save(
      [bytes = std::move(bytes), path = std::move(path), answeredAt] {
        SaveOutcome outcome = SavePictureAs(bytes ? bytes->view() : std::string_view(), path,
                                            FileExistedBy(path, answeredAt));
        if (bytes) bytes->Release();
        return outcome;
      },
      std::move(done));
}

void BackgroundWork::DecodeInBackground(
    std::shared_ptr<const HeldData> bytes, int fitWidth, int fitHeight,
    std::function<void(std::shared_ptr<const DecodedPicture>)> done) {
  (void)lanes_->decode.Submit(
      [bytes = std::move(bytes), fitWidth, fitHeight, done = std::move(done), post = lanes_->post] {
        auto picture = DecodeToFit(bytes ? bytes->view() : std::string_view(), fitWidth, fitHeight);
        if (bytes) bytes->Release();
        // done is copied into the posted closure because this lambda is not mutable, so its
        // captures cannot be moved from.
        post([done, picture = std::move(picture)] { done(picture); });
      });
}

void BackgroundWork::RunInBackground(std::function<void()> work, std::function<void()> then) {
  (void)lanes_->decode.Submit(
      [work = std::move(work), then = std::move(then), post = lanes_->post]() mutable {
        work();
        // then is posted only after work has returned, so the window thread sees everything work
        // did.
        post(std::move(then));
      });
}

void BackgroundWork::SweepDesktop() {
  (void)lanes_->saving.Submit([seen = desktopSeen_] {
    (void)SweepStalePartFiles(DesktopFolder());
    // After the sweep the flag is set too, giving DesktopSeen a value before any save has run.
    seen->store(DesktopExists());
  });
}

}  // namespace gallery
