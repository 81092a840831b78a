#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace gallery {

// Closures handed in from any thread and run, in order, on the thread that asks for them: the
// window thread of a program without a window (tests, benchmarks). The Qt window uses its own
// event queue instead.
// PostQueue queue; AlbumEngine engine(controls, settings, queue.Poster());
// queue.RunUntil([&] { return engine.ShownAlbum().has_value(); }, std::chrono::seconds(10));
class PostQueue {
 public:
  PostQueue();
  // A poster may outlive the queue: a transfer that ends on another thread as a test's fixture
  // goes hands its closure to the state it holds a share of, where it is dropped unrun.
  [[nodiscard]] std::function<void(std::function<void()>)> Poster() const;
  void Push(std::function<void()> fn) const;
  // Runs what was handed in so far, and returns how many.
  int RunPending();
  // Runs closures as they come until done() holds or the time is up; returns whether done()
  // held. done() is asked after every batch and at least every 10 ms.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> queue;
  };
  static void PushTo(State& state, std::function<void()> fn);

  std::shared_ptr<State> state_;
};

}  // namespace gallery
