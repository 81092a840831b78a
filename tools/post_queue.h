#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace gallery {

// Closures handed in from any thread and run, in order, on the thread that asks for them: the
// window thread of a program without a window (tests, benchmarks). The Qt window uses its own
// event queue instead.
// PostQueue queue; AlbumEngine engine(controls, settings, queue.Poster());
// queue.RunUntil([&] { return engine.ShownAlbum().has_value(); }, std::chrono::seconds(10));
class PostQueue {
 public:
  [[nodiscard]] std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> fn) { Push(std::move(fn)); };
  }
  void Push(std::function<void()> fn);
  // Runs what was handed in so far, and returns how many.
  int RunPending();
  // Runs closures as they come until done() holds or the time is up; returns whether done()
  // held. done() is asked after every batch and at least every 10 ms.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace gallery
