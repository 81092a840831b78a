#include "app/window/animation_player.h"

#include <new>

#include "app/pictures/frame_reader.h"

namespace gallery {

bool FrameBudget::Take(std::size_t bytes) {
  if (bytes > bytes_ - std::min(taken_, bytes_)) return false;
  taken_ += bytes;
  return true;
}

// The reader and what it reads. A job in flight holds it too, so dropping it on the window
// thread never pulls the reader from under a worker.
struct AnimationPlayer::Reading {
  std::shared_ptr<const HeldData> bytes;
  QSize fit;
  bool opened = false;
  std::unique_ptr<FrameReader> reader;
};

// What a worker hands back: the next frame (none when the reader could not be opened or memory
// ran short) and what the reader holds.
struct AnimationPlayer::Result {
  std::optional<Frame> frame;
  std::size_t readerBytes = 0;
  int loopCount = 0;
};

void AnimationPlayer::ReadNext(Reading& reading, Result& result) {
  if (!reading.opened) {
    reading.opened = true;
    reading.reader = OpenFrames(reading.bytes, reading.fit.width(), reading.fit.height());
  }
  if (!reading.reader) return;
  PictureFrame next = reading.reader->Next();
  result.frame = Frame{std::make_shared<const DecodedPicture>(std::move(next.picture)), next.index,
                       next.delayMs};
  result.readerBytes = reading.reader->HeldBytes();
  result.loopCount = reading.reader->LoopCount();
}

AnimationPlayer::AnimationPlayer(std::shared_ptr<const HeldData> bytes, QSize fitPixels,
                                 AnimationContext context, Show show)
    : context_(std::move(context)),
      show_(std::move(show)),
      reading_(std::make_shared<Reading>(Reading{std::move(bytes), fitPixels, false, nullptr})) {
  context_.clock->Add(this);
  Request();
}

AnimationPlayer::~AnimationPlayer() {
  context_.clock->Remove(this);
  context_.budget->Give(readerBytes_ + keptBytes_);
}

std::optional<AnimationClock::TimePoint> AnimationPlayer::Due() const {
  return stopped_ ? std::nullopt : due_;
}

void AnimationPlayer::Request() {
  if (stopped_ || inFlight_ || next_) return;
  if (fromMemory_) {
    next_ = kept_[(static_cast<std::size_t>(shown_.index) + 1) % kept_.size()];
    return;
  }
  if (!reading_) return;
  auto result = std::make_shared<Result>();
  inFlight_ = true;
  context_.background(
      [reading = reading_, result]() noexcept {
        try {
          ReadNext(*reading, *result);
        } catch (const std::bad_alloc&) {
          result->frame.reset();  // on a machine short of memory, the frame shown stays
        }
      },
      [this, alive = std::weak_ptr<bool>(alive_), result] {
        if (alive.expired()) return;
        inFlight_ = false;
        if (!result->frame) return Stop();
        Received(std::move(*result->frame), result->readerBytes, result->loopCount);
      });
}

void AnimationPlayer::Received(Frame frame, std::size_t readerBytes, int loopCount) {
  if (frame.picture->empty()) return Stop();
  if (readerBytes_ == 0 && reading_) {
    // The reader's canvas counts too: an album of huge animations must not hold seventeen.
    if (!context_.budget->Take(readerBytes)) return Stop();
    readerBytes_ = readerBytes;
  }
  loopCount_ = loopCount;
  Keep(frame);
  const auto now = std::chrono::steady_clock::now();
  if (!shown_.picture) {
    Present(std::move(frame), now);
    return Request();
  }
  next_ = std::move(frame);
  if (late_) {
    late_ = false;
    Advance(now);
  }
}

void AnimationPlayer::Keep(const Frame& frame) {
  if (!keeping_) return;
  if (frame.index == 0 && !kept_.empty()) {
    // Round again with every frame kept: the reader has nothing more to give.
    fromMemory_ = true;
    keeping_ = false;
    DropReader();
    return;
  }
  const std::size_t bytes = frame.picture->rgba.size();
  if (static_cast<std::size_t>(frame.index) == kept_.size() && context_.budget->Take(bytes)) {
    kept_.push_back(frame);
    keptBytes_ += bytes;
    return;
  }
  keeping_ = false;
  DropKept();
}

void AnimationPlayer::DropKept() {
  context_.budget->Give(keptBytes_);
  keptBytes_ = 0;
  kept_.clear();
  kept_.shrink_to_fit();
}

void AnimationPlayer::DropReader() {
  reading_.reset();  // a job still in flight lets go of the reader when it ends
  context_.budget->Give(readerBytes_);
  readerBytes_ = 0;
}

void AnimationPlayer::Advance(AnimationClock::TimePoint now) {
  if (!next_) {
    late_ = true;
    due_.reset();
    return;
  }
  Frame frame = std::move(*next_);
  next_.reset();
  if (frame.index == 0 && ++loopsDone_ == loopCount_) return Stop();  // stays on the last frame
  Present(std::move(frame), now);
  Request();
}

void AnimationPlayer::Present(Frame frame, AnimationClock::TimePoint now) {
  shown_ = std::move(frame);
  due_ = now + std::chrono::milliseconds(shown_.delayMs);
  show_(shown_.picture);
  context_.clock->Changed();
}

void AnimationPlayer::Stop() {
  stopped_ = true;
  due_.reset();
  next_.reset();
  DropReader();
  DropKept();
}

}  // namespace gallery
