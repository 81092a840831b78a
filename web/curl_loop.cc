#include "web/curl_loop.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread_priority.h"
#include "web/curl_transfer.h"

namespace gallery {
namespace {

constexpr int kIdlePollMilliseconds = 1000;
constexpr int kLoopNiceness = 5;

thread_local const std::atomic<bool>* cancelFlag = nullptr;

}  // namespace

// Created once and never destroyed: a worker may still wait on a transfer when the process ends.
class CurlLoopThread {
 public:
  bool Add(CurlTransfer* transfer) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) return false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    adding_.push_back(transfer);
    Wake();
    return true;
  }

  void Remove(CurlTransfer* transfer) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (Holds(transfer)) {
      removing_.push_back(transfer);
      Wake();
      released_.wait(lock, [&] { return !Holds(transfer); });
    }
  }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopped_ && !thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      Wake();
    }
    if (thread_.joinable()) thread_.join();
  }

  void Wake() {
    if (multi_) curl_multi_wakeup(multi_);
  }

  void SetHostConnections(long n) { hostConnections_ = std::clamp(n, 1L, 8L); }
  long HostConnections() const { return hostConnections_; }

 private:
  bool Holds(CurlTransfer* t) const {
    return std::find(adding_.begin(), adding_.end(), t) != adding_.end() ||
           std::find(running_.begin(), running_.end(), t) != running_.end();
  }

  void Run();
  bool TakeRequests();
  void EndTransfer(CurlTransfer* transfer, CURLcode result);
  void ReadDone();
  void CheckRunning();

  CURLM* const multi_ = curl_multi_init();
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<CurlTransfer*> adding_;    // handed in, not yet on the multi handle
  std::vector<CurlTransfer*> removing_;  // asked back by their owners
  std::vector<CurlTransfer*> running_;   // on the multi handle; changed by the loop, under mutex_
  bool stopped_ = false;
  std::atomic<long> hostConnections_{kDefaultHostConnections};
  long appliedHostConnections_ = 0;
  std::thread thread_;
};

namespace {

CurlLoopThread& TheLoop() {
  static CurlLoopThread* const loop = new CurlLoopThread();
  return *loop;
}

}  // namespace

void CurlLoopThread::Run() {
  if (!multi_) return;
  // Below the window thread, like the workers: moving bytes must not make the window wait.
  (void)platform::LowerThisThread(kLoopNiceness);
  curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
  while (TakeRequests()) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    ReadDone();
    CheckRunning();
    curl_multi_poll(multi_, nullptr, 0,
                    running_.empty() ? kIdlePollMilliseconds : kStallCheckMilliseconds, nullptr);
  }
  // Stopped: whatever still runs ends as failed, so no owner waits for ever.
  for (CurlTransfer* t : std::vector<CurlTransfer*>(running_))
    EndTransfer(t, CURLE_ABORTED_BY_CALLBACK);
}

// Puts new transfers on the multi handle and takes asked-back ones off; false once stopped.
bool CurlLoopThread::TakeRequests() {
  std::vector<CurlTransfer*> adding, removing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;
    adding.swap(adding_);
    removing.swap(removing_);
    running_.insert(running_.end(), adding.begin(), adding.end());
  }
  const long wanted = hostConnections_;
  if (wanted != appliedHostConnections_) {
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, wanted);
    appliedHostConnections_ = wanted;
  }
  for (CurlTransfer* t : adding) {
    if (curl_multi_add_handle(multi_, t->easy_) != CURLM_OK) {
      t->added_ = false;  // nothing to take off again
      EndTransfer(t, CURLE_FAILED_INIT);
    }
  }
  for (CurlTransfer* t : removing) {
    if (std::find(running_.begin(), running_.end(), t) != running_.end()) {
      EndTransfer(t, CURLE_ABORTED_BY_CALLBACK);
    }
  }
  return true;
}

// Takes the transfer off the multi handle, tells it how it ended, and lets its owner go on.
void CurlLoopThread::EndTransfer(CurlTransfer* t, CURLcode result) {
  if (t->added_) curl_multi_remove_handle(multi_, t->easy_);
  t->added_ = false;
  t->Finish(result);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(std::find(running_.begin(), running_.end(), t));
    // Its owner may have asked for it back meanwhile; the address may soon be another transfer's.
    removing_.erase(std::remove(removing_.begin(), removing_.end(), t), removing_.end());
  }
  released_.notify_all();
}

void CurlLoopThread::ReadDone() {
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    const CURLcode result = msg->data.result;
    auto found = std::find_if(running_.begin(), running_.end(),
                              [&](CurlTransfer* t) { return t->easy_ == msg->easy_handle; });
    if (found != running_.end()) EndTransfer(*found, result);
  }
}

void CurlLoopThread::CheckRunning() {
  const auto now = std::chrono::steady_clock::now();
  for (CurlTransfer* t : std::vector<CurlTransfer*>(running_)) {
    if (const std::optional<CURLcode> end = t->Check(now)) EndTransfer(t, *end);
  }
}

void StartCurlLoop() { TheLoop().Start(); }
void StopCurlLoop() { TheLoop().Stop(); }

void SetMaxHostConnections(long connections) {
  TheLoop().SetHostConnections(connections);
  TheLoop().Wake();
}
long MaxHostConnections() { return TheLoop().HostConnections(); }

TransferCancelScope::TransferCancelScope(const std::atomic<bool>* flag) : previous_(cancelFlag) {
  cancelFlag = flag;
}
TransferCancelScope::~TransferCancelScope() { cancelFlag = previous_; }

const std::atomic<bool>* CurrentCancelFlag() { return cancelFlag; }

void WakeTransfers() { TheLoop().Wake(); }

namespace internal {
bool AddToLoop(CurlTransfer* transfer) { return TheLoop().Add(transfer); }
void RemoveFromLoop(CurlTransfer* transfer) { TheLoop().Remove(transfer); }
}  // namespace internal

}  // namespace gallery
