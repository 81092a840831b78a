#include "tools/post_queue.h"

#include <algorithm>

namespace gallery {
namespace {

constexpr std::chrono::milliseconds kRecheck{10};

}  // namespace

void PostQueue::Push(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  arrived_.notify_all();
}

int PostQueue::RunPending() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now.swap(queue_);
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
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kRecheck),
                        [this] { return !queue_.empty(); });
  }
}

}  // namespace gallery
