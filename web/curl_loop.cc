#include "web/curl_loop.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/thread_priority.h"
#include "web/curl_transfer.h"
#include "web/host_gate.h"
#include "web/transfer.h"

namespace gallery {
namespace {

using Clock = std::chrono::steady_clock;

// The longest sleep while nothing is due: a bound, not a poll, in case a wake-up is lost.
constexpr std::chrono::milliseconds kIdleWait{1000};
constexpr int kLoopNiceness = 5;

struct Timer {
  std::uint64_t id;
  std::function<void()> fn;
};

}  // namespace

// Created once and never destroyed: a completion may still be on its way when the process ends.
class CurlLoopThread {
 public:
  TransferHandle Add(TransferRequest request, TransferDone done);
  void Cancel(std::uint64_t id);
  std::uint64_t AddTimer(std::chrono::milliseconds delay, std::function<void()> fn);
  void FireNow(std::uint64_t timer);
  void Start();
  void Stop();

  void SetHostConnections(long n) {
    hostConnections_ = std::clamp(n, 1L, 8L);
    Wake();
  }
  long HostConnections() const { return hostConnections_; }
  void SetRequestsPerSecond(double perSecond) {
    std::lock_guard<std::mutex> lock(mutex_);
    requestsPerSecond_ = perSecond;
    Wake();
  }

 private:
  void Wake() {
    if (multi_) curl_multi_wakeup(multi_);
  }
  void StartThreadLocked() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  void Run();
  bool TakeWork();
  void EndTransfer(std::uint64_t id, CURLcode result, bool cancelled);
  void StartOnMulti(std::uint64_t id);
  void HoldQueuedRequests(const CurlTransfer& ended);
  void ReadDone();
  void EndStalled(Clock::time_point now);
  void RunDueTimers(Clock::time_point now);
  [[nodiscard]] Clock::time_point NextWake(Clock::time_point now) const;
  void EndEverything();

  CURLM* const multi_ = curl_multi_init();
  std::atomic<std::uint64_t> nextId_{1};
  std::atomic<long> hostConnections_{kDefaultHostConnections};
  long appliedHostConnections_ = 0;
  std::thread thread_;

  // Handed in from any thread, under mutex_.
  std::mutex mutex_;
  bool stopped_ = false;
  std::vector<std::pair<std::uint64_t, std::unique_ptr<CurlTransfer>>> adding_;
  std::vector<std::uint64_t> cancelling_;
  std::vector<std::pair<Clock::time_point, Timer>> newTimers_;
  std::vector<std::uint64_t> firing_;
  std::optional<double> requestsPerSecond_;

  // The loop thread's own.
  std::unordered_map<std::uint64_t, std::unique_ptr<CurlTransfer>> running_;
  std::multimap<Clock::time_point, Timer> timers_;
  // Transfers in running_ that the gate holds back, not yet on the multi handle.
  HostGate gate_;
};

namespace {

CurlLoopThread& TheLoop() {
  static CurlLoopThread* const loop = new CurlLoopThread();
  return *loop;
}

}  // namespace

TransferHandle CurlLoopThread::Add(TransferRequest request, TransferDone done) {
  auto transfer = std::make_unique<CurlTransfer>(std::move(request), std::move(done));
  const std::uint64_t id = nextId_++;
  // Set up on the calling thread: the handle is the loop's only once handed over below.
  const bool configured =
      multi_ && transfer->Configure() &&
      curl_easy_setopt(transfer->easy(), CURLOPT_PRIVATE, reinterpret_cast<void*>(id)) == CURLE_OK;
  if (configured) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopped_) {
      StartThreadLocked();
      adding_.emplace_back(id, std::move(transfer));
      Wake();
      return TransferHandle(id);
    }
  }
  transfer->Finish(configured ? CURLE_ABORTED_BY_CALLBACK : CURLE_FAILED_INIT, configured);
  return TransferHandle();
}

void CurlLoopThread::Cancel(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return;
  cancelling_.push_back(id);
  Wake();
}

std::uint64_t CurlLoopThread::AddTimer(std::chrono::milliseconds delay, std::function<void()> fn) {
  const std::uint64_t id = nextId_++;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return 0;  // dropped: nothing runs on a stopped loop
  StartThreadLocked();
  newTimers_.emplace_back(Clock::now() + delay, Timer{id, std::move(fn)});
  Wake();
  return id;
}

void CurlLoopThread::FireNow(std::uint64_t timer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return;
  firing_.push_back(timer);
  Wake();
}

void CurlLoopThread::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stopped_) StartThreadLocked();
}

void CurlLoopThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    Wake();
  }
  if (thread_.joinable()) {
    thread_.join();
  } else {
    EndEverything();  // the thread never ran: what was handed in ends here
  }
}

void CurlLoopThread::Run() {
  // Below the window thread, like the workers: moving bytes must not make the window wait.
  (void)platform::LowerThisThread(kLoopNiceness);
  curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
  while (TakeWork()) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    ReadDone();
    const Clock::time_point now = Clock::now();
    EndStalled(now);
    RunDueTimers(now);
    for (std::uint64_t id : gate_.Release(now)) StartOnMulti(id);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(NextWake(now) - Clock::now());
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::max<long long>(wait.count(), 0)),
                    nullptr);
  }
  EndEverything();
}

// Puts new transfers and timers in place, cancels what was asked; false once stopped.
bool CurlLoopThread::TakeWork() {
  decltype(adding_) adding;
  std::vector<std::uint64_t> cancelling, firing;
  decltype(newTimers_) timers;
  std::optional<double> perSecond;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;
    adding.swap(adding_);
    cancelling.swap(cancelling_);
    firing.swap(firing_);
    timers.swap(newTimers_);
    perSecond.swap(requestsPerSecond_);
  }
  if (perSecond) gate_.SetRequestsPerSecond(*perSecond);
  const long wanted = hostConnections_;
  if (wanted != appliedHostConnections_) {
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, wanted);
    appliedHostConnections_ = wanted;
  }
  const Clock::time_point now = Clock::now();
  for (auto& [id, transfer] : adding) {
    transfer->SetGate(&gate_);
    // Without a limit or a paused host, the usual case, an address is not taken apart here.
    const bool admitted = !gate_.Active() || gate_.Admit(GateHost(transfer->url()), id, now);
    running_.emplace(id, std::move(transfer));
    if (admitted) StartOnMulti(id);
  }
  for (std::uint64_t id : gate_.Release(now)) StartOnMulti(id);
  for (auto& [due, timer] : timers) timers_.emplace(due, std::move(timer));
  for (std::uint64_t id : cancelling) {
    (void)gate_.Drop(id);
    if (running_.count(id)) EndTransfer(id, CURLE_ABORTED_BY_CALLBACK, true);
  }
  for (std::uint64_t id : firing) {
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [id](const auto& t) { return t.second.id == id; });
    if (it != timers_.end()) {
      Timer timer = std::move(it->second);
      timers_.erase(it);
      timers_.emplace(Clock::time_point::min(), std::move(timer));
    }
  }
  return true;
}

// Puts a transfer of running_ on the multi handle, where libcurl starts it.
void CurlLoopThread::StartOnMulti(std::uint64_t id) {
  const auto it = running_.find(id);
  if (it == running_.end()) return;
  CURL* easy = it->second->easy();
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    curl_easy_setopt(easy, CURLOPT_PRIVATE, nullptr);  // not on the multi handle
    EndTransfer(id, CURLE_FAILED_INIT, false);
  }
}

// A server that answers 429 or 503 with Retry-After asks every client of it to wait, so every
// transfer to its host waits, not only the one that was told.
// The host of a transfer that ended paused (its answer asked so, web/curl_transfer.cc): the
// requests to it that libcurl still queues for a connection have sent nothing yet, so they go
// back to the gate, in their order, rather than open connections only to be stopped.
void CurlLoopThread::HoldQueuedRequests(const CurlTransfer& ended) {
  if (!gate_.Active()) return;
  const std::string host = GateHost(ended.url());
  if (!gate_.Paused(host, Clock::now())) return;
  for (const auto& [id, other] : running_) {
    // One the gate stopped already is held again when libcurl reports its end.
    if (other->RequestSent() || other->HeldBack() || gate_.Holds(id) ||
        GateHost(other->url()) != host) {
      continue;
    }
    curl_multi_remove_handle(multi_, other->easy());
    gate_.HoldAgain(host, id);
  }
}

// Takes the transfer off the multi handle (or out of the gate) and hands its result to its owner.
void CurlLoopThread::EndTransfer(std::uint64_t id, CURLcode result, bool cancelled) {
  const auto it = running_.find(id);
  if (it == running_.end()) return;
  if (!cancelled && it->second->HeldBack()) {
    // Stopped by the gate just before its request went out: it waits for its host's pause.
    curl_multi_remove_handle(multi_, it->second->easy());
    it->second->ClearAttempt();
    gate_.HoldAgain(GateHost(it->second->url()), id);
    return;
  }
  std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
  running_.erase(it);
  (void)gate_.Drop(id);
  void* onMulti = nullptr;
  curl_easy_getinfo(transfer->easy(), CURLINFO_PRIVATE, &onMulti);
  if (onMulti) curl_multi_remove_handle(multi_, transfer->easy());
  if (!cancelled) HoldQueuedRequests(*transfer);
  transfer->Finish(result, cancelled);
}

void CurlLoopThread::ReadDone() {
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* id = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &id);
    EndTransfer(reinterpret_cast<std::uintptr_t>(id), msg->data.result, false);
  }
}

void CurlLoopThread::EndStalled(Clock::time_point now) {
  std::vector<std::uint64_t> stalled;
  for (const auto& [id, transfer] : running_) {
    const auto deadline = transfer->StallDeadline();
    if (deadline && *deadline <= now) stalled.push_back(id);
  }
  for (std::uint64_t id : stalled) EndTransfer(id, CURLE_OPERATION_TIMEDOUT, false);
}

void CurlLoopThread::RunDueTimers(Clock::time_point now) {
  while (!timers_.empty() && timers_.begin()->first <= now) {
    Timer timer = std::move(timers_.begin()->second);
    timers_.erase(timers_.begin());
    timer.fn();
  }
}

// The earliest of the next timer, the next stall limit and the idle bound; libcurl's own timers
// shorten the wait inside curl_multi_poll.
Clock::time_point CurlLoopThread::NextWake(Clock::time_point now) const {
  Clock::time_point next = now + kIdleWait;
  if (!timers_.empty()) next = std::min(next, timers_.begin()->first);
  if (const auto release = gate_.NextRelease()) next = std::min(next, *release);
  for (const auto& [id, transfer] : running_) {
    if (const auto deadline = transfer->StallDeadline()) next = std::min(next, *deadline);
  }
  return next;
}

// Stopped: whatever was handed in or runs ends as cancelled, so that no owner waits for ever,
// and pending timers run now; what they start ends at once, and timers asked for from here on
// are dropped.
void CurlLoopThread::EndEverything() {
  decltype(adding_) adding;
  decltype(newTimers_) timers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    adding.swap(adding_);
    timers.swap(newTimers_);
  }
  for (auto& [id, transfer] : adding) transfer->Finish(CURLE_ABORTED_BY_CALLBACK, true);
  std::vector<std::uint64_t> ids;
  for (const auto& entry : running_) ids.push_back(entry.first);
  for (std::uint64_t id : ids) EndTransfer(id, CURLE_ABORTED_BY_CALLBACK, true);
  for (auto& [due, timer] : timers) timers_.emplace(due, std::move(timer));
  std::multimap<Clock::time_point, Timer> pending;
  pending.swap(timers_);
  for (auto& [due, timer] : pending) timer.fn();
}

void StartCurlLoop() { TheLoop().Start(); }
void StopCurlLoop() { TheLoop().Stop(); }

void SetMaxHostConnections(long connections) { TheLoop().SetHostConnections(connections); }
long MaxHostConnections() { return TheLoop().HostConnections(); }
void SetRequestsPerSecond(double perSecond) { TheLoop().SetRequestsPerSecond(perSecond); }

void TransferHandle::Cancel() const {
  if (id_ != 0) TheLoop().Cancel(id_);
}

TransferHandle StartTransfer(TransferRequest request, TransferDone done) {
  return TheLoop().Add(std::move(request), std::move(done));
}

TransferResult RunTransfer(TransferRequest request) {
  auto promise = std::make_shared<std::promise<TransferResult>>();
  std::future<TransferResult> future = promise->get_future();
  StartTransfer(std::move(request),
                [promise](TransferResult result) { promise->set_value(std::move(result)); });
  return future.get();
}

std::uint64_t RunOnLoopAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
  return TheLoop().AddTimer(delay, std::move(fn));
}

void RunOnLoop(std::function<void()> fn) { (void)RunOnLoopAfter({}, std::move(fn)); }

void FireTimerNow(std::uint64_t timer) { TheLoop().FireNow(timer); }

}  // namespace gallery
