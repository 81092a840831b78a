#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gallery::platform {

// A fixed number of worker threads running jobs in the order they were submitted. The pool owns
// its threads: none is detached, and the destructor waits for all of them, after the jobs still
// queued are dropped and the running ones have returned (a job that may block for long must be
// made to return, for example through a cancel flag that it watches).
// WorkerPool pool(4); pool.Submit([] { Work(); });
class WorkerPool {
 public:
  // With niceness above 0 the threads run at that lower priority (a Linux thread's own nice
  // value), so that a window thread sharing few cores with them stays quick.
  explicit WorkerPool(std::size_t threads, int niceness = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues job for the next free thread; false once the pool is stopping, or when a thread could
  // not be made and none is left to run it.
  bool Submit(std::function<void()> job);
  // Drops the queued jobs and waits until the running ones have returned and every thread ended.
  void Stop();

 private:
  void Run(int niceness);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace gallery::platform
