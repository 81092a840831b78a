#pragma once

#include <QSize>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/pictures/picture_decoder.h"
#include "app/window/animation_clock.h"
#include "platform/held_data.h"
#include "text/text.h"

namespace gallery {

// The memory the frames of the album on screen may keep, readers' canvases included. An
// animation whose frames fit is decoded once and then played from memory; past the budget its
// frames are decoded again as they come round, one ahead of the one shown.
inline constexpr std::size_t kAlbumFrameBudget = 64u << 20;

// How much of kAlbumFrameBudget is taken. Window thread only.
class FrameBudget {
 public:
  explicit FrameBudget(std::size_t bytes = kAlbumFrameBudget) : bytes_(bytes) {}
  [[nodiscard]] bool Take(std::size_t bytes);
  void Give(std::size_t bytes) { taken_ -= std::min(bytes, taken_); }
  [[nodiscard]] std::size_t taken() const { return taken_; }

 private:
  std::size_t bytes_;
  std::size_t taken_ = 0;
};

// What every player of a window shares: its clock, its frame budget, and a way to run work off
// the window thread (work there, then `then` back on the window thread).
struct AnimationContext {
  AnimationClock* clock = nullptr;
  FrameBudget* budget = nullptr;
  std::function<void(std::function<void()> work, std::function<void()> then)> background;
};

// Plays one animated picture: frames are decoded on a worker, one ahead of the one shown, and
// handed to `show` on the window thread when the clock says they are due. The first loop keeps
// the frames while the budget allows; then the reader goes and the animation plays from memory.
// A frame that cannot be decoded, or a budget too small even for the reader, leaves the frame on
// screen standing. The animation stops on its last frame after its loop count. Window thread only.
class AnimationPlayer : private AnimationClock::Client {
 public:
  using Show = std::function<void(const std::shared_ptr<const DecodedPicture>& frame)>;

  // Starts at once: the first frame comes through `show` as soon as it is decoded.
  AnimationPlayer(std::shared_ptr<const HeldData> bytes, QSize fitPixels, AnimationContext context,
                  Show show);
  ~AnimationPlayer();
  AnimationPlayer(const AnimationPlayer&) = delete;
  AnimationPlayer& operator=(const AnimationPlayer&) = delete;

  // The frame on screen (null before the first one), and its index among the frames.
  [[nodiscard]] const std::shared_ptr<const DecodedPicture>& frame() const {
    return shown_.picture;
  }
  [[nodiscard]] int FrameIndex() const { return shown_.index; }
  // Whether every frame is kept in memory and no reader is left.
  [[nodiscard]] bool PlaysFromMemory() const { return fromMemory_; }
  // Whether the animation moves no more: played out, or stopped by a fault or the budget.
  [[nodiscard]] bool Stopped() const { return stopped_; }

 private:
  struct Frame {
    std::shared_ptr<const DecodedPicture> picture;
    int index = 0;
    int delayMs = 100;
  };
  struct Reading;
  struct Result;
  // On a worker: opens the reader the first time, then reads the frame after the last one read.
  static void ReadNext(Reading& reading, Result& result);

  [[nodiscard]] std::optional<AnimationClock::TimePoint> Due() const override;
  void Advance(AnimationClock::TimePoint now) override;
  void Request();
  void Received(Frame frame, std::size_t readerBytes, int loopCount);
  void Keep(const Frame& frame);
  void DropKept();
  void DropReader();
  void Present(Frame frame, AnimationClock::TimePoint now);
  void Stop();

  AnimationContext context_;
  Show show_;
  std::shared_ptr<Reading> reading_;  // shared with the job in flight, if any
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool inFlight_ = false;
  std::size_t readerBytes_ = 0;  // taken from the budget for the reader
  int loopCount_ = 0;
  int loopsDone_ = 0;
  std::vector<Frame> kept_;
  std::size_t keptBytes_ = 0;
  bool keeping_ = true;
  bool fromMemory_ = false;
  bool stopped_ = false;
  Frame shown_;
  std::optional<Frame> next_;
  std::optional<AnimationClock::TimePoint> due_;
  bool late_ = false;  // the shown frame's time is up and the next is not decoded yet
};

}  // namespace gallery
