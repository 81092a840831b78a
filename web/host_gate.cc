/*
 * Spaces the starts of requests per host and holds back hosts that sent Retry-After. Each host's
 * entry keeps nextStart, the earliest moment a request to it may start: Started pushes it one
 * spacing past each start, and Pause lifts it to the end of the pause. Admit starts a request or
 * queues its id, Release hands out queued ids whose time has come, and NextRelease tells the loop
 * when to call Release next. GateHost makes the key under which hosts are kept.
 */
#include "web/host_gate.h"

#include <algorithm>
#include <cctype>

#include "web/curl_url.h"

namespace gallery {

void HostGate::SetRequestsPerSecond(double perSecond) {
  perSecond_ = perSecond > 0 ? perSecond : 0;
  // Example: 2 per second gives a spacing of 500 ms; with no limit the spacing is zero, so a start
  // leaves nextStart at now.
  spacing_ = perSecond_ > 0 ? std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(1.0 / perSecond_))
                            : Clock::duration{};
}

void HostGate::Started(Host& host, Clock::time_point now) const {
  // The max keeps a later nextStart set by Pause, so a start never shortens a pause.
  host.nextStart = std::max(host.nextStart, now + spacing_);
}

bool HostGate::Admit(const std::string& host, std::uint64_t id, Clock::time_point now) {
  if (!Active()) return true;
  Host& entry = hosts_[host];
  // A request that finds others held waits behind them even when its time has come, which keeps
  // the order of arrival.
  if (entry.held.empty() && entry.nextStart <= now) {
    Started(entry, now);
    return true;
  }
  entry.held.push_back(id);
  return false;
}

std::vector<std::uint64_t> HostGate::Release(Clock::time_point now) {
  std::vector<std::uint64_t> ready;
  for (auto it = hosts_.begin(); it != hosts_.end();) {
    Host& host = it->second;
    // Without a limit a pause's end lets everything held go at once; with one, one at a time.
    while (!host.held.empty() && host.nextStart <= now) {
      ready.push_back(host.held.front());
      host.held.pop_front();
      Started(host, now);
    }
    // A host with nothing held and no time of its own to keep is forgotten.
    it = host.held.empty() && host.nextStart <= now ? hosts_.erase(it) : std::next(it);
  }
  return ready;
}

void HostGate::HoldAgain(const std::string& host, std::uint64_t id) {
  std::deque<std::uint64_t>& held = hosts_[host].held;
  if (std::find(held.begin(), held.end(), id) != held.end()) return;
  // The find keeps an id from being held twice; upper_bound keeps the queue sorted by id, so the
  // request returns to its place of arrival.
  held.insert(std::upper_bound(held.begin(), held.end(), id), id);
}

bool HostGate::Holds(std::uint64_t id) const {
  for (const auto& [name, host] : hosts_) {
    if (std::find(host.held.begin(), host.held.end(), id) != host.held.end()) return true;
  }
  return false;
}

// Every host's queue is searched, since the id alone does not name its host.
bool HostGate::Drop(std::uint64_t id) {
  for (auto& [name, host] : hosts_) {
    const auto it = std::find(host.held.begin(), host.held.end(), id);
    if (it != host.held.end()) {
      host.held.erase(it);
      return true;
    }
  }
  return false;
}

void HostGate::Pause(const std::string& host, Clock::time_point now, std::chrono::seconds wait) {
  Host& entry = hosts_[host];
  // Example: a wait of 300 s holds the host for 60 s; a shorter later pause never cuts an earlier
  // one short.
  entry.pausedUntil = std::max(entry.pausedUntil, now + std::min(wait, kMaxHostPause));
  // Raising nextStart holds back new requests in Admit as well as held ones in Release.
  entry.nextStart = std::max(entry.nextStart, entry.pausedUntil);
}

bool HostGate::Paused(const std::string& host, Clock::time_point now) const {
  const auto it = hosts_.find(host);
  return it != hosts_.end() && it->second.pausedUntil > now;
}

std::optional<HostGate::Clock::time_point> HostGate::NextRelease() const {
  std::optional<Clock::time_point> next;
  for (const auto& [name, host] : hosts_) {
    // A host without anything held is looked at too, so that Release forgets it in time.
    if (!next || host.nextStart < *next) next = host.nextStart;
  }
  return next;
}

std::string GateHost(const std::string& url) {
  const CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return {};
  }
  std::string host = UrlPart(parsed.get(), CURLUPART_HOST);
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return UrlPart(parsed.get(), CURLUPART_SCHEME) + "://" + host + ":" +
         UrlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

}  // namespace gallery
