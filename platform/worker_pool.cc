#include "platform/worker_pool.h"

#include <system_error>

#include "platform/thread_priority.h"

namespace gallery::platform {

WorkerPool::WorkerPool(std::size_t threads, int niceness) {
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this, niceness] { Run(niceness); });
    } catch (const std::system_error&) {
      break;  // fewer threads: jobs wait longer, none is lost
    }
  }
}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::Submit(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || threads_.empty()) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void WorkerPool::Run(int niceness) {
  // Best effort: a thread that keeps its priority only competes harder.
  if (niceness > 0) (void)LowerThisThread(niceness);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (...) {
      // A job that fails by throwing (an allocation, say) has no one to tell; the thread lives on.
    }
  }
}

}  // namespace gallery::platform
