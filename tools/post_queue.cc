#include "tools/post_queue.h"

#include <algorithm>

namespace gallery {
namespace {

constexpr std::chrono::milliseconds kRecheck{10};

}  // namespace

PostQueue::PostQueue() : state_(std::make_shared<State>()) {}

std::function<void(std::function<void()>)> PostQueue::Poster() const {
  return [state = state_](std::function<void()> fn) { PushTo(*state, std::move(fn)); };
}

void PostQueue::Push(std::function<void()> fn) const { PushTo(*state_, std::move(fn)); }

void PostQueue::PushTo(State& state, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.queue.push_back(std::move(fn));
  }
  state.arrived.notify_all();
}

int PostQueue::RunPending() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    now.swap(state_->queue);
  }
  for (auto& fn : now) fn();
  return static_cast<int>(now.size());
}

bool PostQueue::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    RunPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // done() may turn on something outside this queue: look again now and then.
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->arrived.wait_until(lock,
                               std::min(deadline, std::chrono::steady_clock::now() + kRecheck),
                               [this] { return !state_->queue.empty(); });
  }
}

}  // namespace gallery
