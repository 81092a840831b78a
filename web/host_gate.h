#pragma once

// Keeps the process polite to each server: the starts of requests to one host are spaced so that
// no more than a chosen number start per second, and a host that answered 429 or 503 with
// Retry-After is left alone until then, by every transfer, not only the one that was told. Held
// requests start in the order they came. The transfer loop's thread owns it; the time is passed
// in, so that tests choose it.
//
// HostGate gate;
// gate.SetRequestsPerSecond(2);
// gate.Admit("http://a:80", id1, now);  // true: starts now
// gate.Admit("http://a:80", id2, now);  // false: held; Release(now + 500ms) gives {id2}

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gallery {

// The longest Retry-After that holds back a host's requests; Pause cuts a longer wait to this.
inline constexpr std::chrono::seconds kMaxHostPause{60};

class HostGate {
 public:
  using Clock = std::chrono::steady_clock;

  // At most perSecond request starts per second to one host; 0 or less: no limit.
  void SetRequestsPerSecond(double perSecond);
  [[nodiscard]] double RequestsPerSecond() const { return perSecond_; }

  // Whether any request may have to wait: a limit is set or a host is kept. When not, every
  // request may start at once and the callers need not name its host.
  [[nodiscard]] bool Active() const { return perSecond_ > 0 || !hosts_.empty(); }
  // Whether request `id` to `host` may start at `now`; when not, it is held for Release.
  [[nodiscard]] bool Admit(const std::string& host, std::uint64_t id, Clock::time_point now);
  // The held requests whose time has come, oldest first per host; they count as started.
  [[nodiscard]] std::vector<std::uint64_t> Release(Clock::time_point now);
  // Holds a request again that was let through but has sent nothing yet, in its place by id
  // (ids count up in the order requests came).
  void HoldAgain(const std::string& host, std::uint64_t id);
  [[nodiscard]] bool Holds(std::uint64_t id) const;
  // Forgets a held request (cancelled); false when it was not held.
  bool Drop(std::uint64_t id);
  // Nothing starts to `host` before now + wait (cut to kMaxHostPause).
  void Pause(const std::string& host, Clock::time_point now, std::chrono::seconds wait);
  // Whether `host` asked to be left alone until after now.
  [[nodiscard]] bool Paused(const std::string& host, Clock::time_point now) const;
  // When Release next has something to give or a host to forget; nullopt when no host is kept.
  [[nodiscard]] std::optional<Clock::time_point> NextRelease() const;

 private:
  struct Host {
    Clock::time_point nextStart{};    // the earliest the next request may start
    Clock::time_point pausedUntil{};  // the end of the host's Retry-After
    std::deque<std::uint64_t> held;   // waiting, oldest first
  };
  void Started(Host& host, Clock::time_point now) const;

  double perSecond_ = 0;
  Clock::duration spacing_{};
  std::map<std::string, Host> hosts_;
};

// The gate's name for the server of an address: "scheme://host:port", lower case; "" when the
// address cannot be read.
[[nodiscard]] std::string GateHost(const std::string& url);

}  // namespace gallery
