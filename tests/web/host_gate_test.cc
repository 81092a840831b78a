// Politeness to a server: request starts spaced to a rate, and a Retry-After that holds back every
// request to its host, in the gate itself and on the transfer loop.

#include "web/host_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/loopback_server.h"
#include "web/curl_loop.h"
#include "web/transfer.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;
using Clock = HostGate::Clock;
using Ids = std::vector<std::uint64_t>;

TEST(HostGateTest, SpacesStartsPerHostInOrder) {
  const Clock::time_point t0{};
  HostGate gate;
  EXPECT_TRUE(gate.Admit("http://a:80", 1, t0));  // no limit, nothing held: at once
  EXPECT_TRUE(gate.Admit("http://a:80", 2, t0));
  EXPECT_FALSE(gate.NextRelease());

  gate.SetRequestsPerSecond(2);
  EXPECT_TRUE(gate.Admit("http://a:80", 3, t0));
  EXPECT_FALSE(gate.Admit("http://a:80", 4, t0));
  EXPECT_FALSE(gate.Admit("http://a:80", 5, t0 + 600ms));  // behind 4, though its slot is free
  EXPECT_TRUE(gate.Admit("http://b:80", 6, t0));           // another host keeps its own pace
  EXPECT_EQ(gate.Release(t0 + 499ms), Ids{});
  EXPECT_EQ(gate.NextRelease(), t0 + 500ms);
  EXPECT_EQ(gate.Release(t0 + 700ms), Ids{4});
  EXPECT_EQ(gate.Release(t0 + 1100ms), Ids{});
  EXPECT_EQ(gate.Release(t0 + 1200ms), Ids{5});
  EXPECT_TRUE(gate.Drop(7) == false);
  EXPECT_FALSE(gate.Admit("http://a:80", 7, t0 + 1300ms));
  EXPECT_TRUE(gate.Drop(7));  // cancelled while held: never released
  EXPECT_EQ(gate.Release(t0 + 5s), Ids{});
  EXPECT_FALSE(gate.NextRelease());  // every host forgotten once nothing waits
}

TEST(HostGateTest, PauseHoldsEveryRequestOfItsHost) {
  const Clock::time_point t0{};
  HostGate gate;
  gate.Pause("http://a:80", t0, 3s);
  EXPECT_FALSE(gate.Admit("http://a:80", 1, t0 + 1s));
  EXPECT_FALSE(gate.Admit("http://a:80", 2, t0 + 2s));
  EXPECT_TRUE(gate.Admit("http://b:80", 3, t0 + 1s));
  EXPECT_EQ(gate.Release(t0 + 2999ms), Ids{});
  EXPECT_EQ(gate.Release(t0 + 3s), (Ids{1, 2}));  // without a limit, all at once, in order
  // A wait beyond the bound is cut to it.
  gate.Pause("http://a:80", t0 + 10s, 3600s);
  EXPECT_FALSE(gate.Admit("http://a:80", 4, t0 + 11s));
  EXPECT_EQ(gate.Release(t0 + 10s + kMaxHostPause), Ids{4});
  // Requests let through that had sent nothing come back in their places.
  gate.Pause("http://a:80", t0 + 100s, 1s);
  EXPECT_FALSE(gate.Admit("http://a:80", 9, t0 + 100s));
  gate.HoldAgain("http://a:80", 8);
  gate.HoldAgain("http://a:80", 10);
  EXPECT_TRUE(gate.Holds(8));
  EXPECT_EQ(gate.Release(t0 + 101s), (Ids{8, 9, 10}));
  EXPECT_FALSE(gate.Holds(8));
}

TEST(HostGateTest, HostIsSchemeHostAndPort) {
  EXPECT_EQ(GateHost("http://Pics.Example/a.jpg"), "http://pics.example:80");
  EXPECT_EQ(GateHost("https://pics.example:8443/a"), "https://pics.example:8443");
  EXPECT_EQ(GateHost("http://[::1]:81/"), "http://[::1]:81");
  EXPECT_EQ(GateHost("not an address"), "");
}

// The time each request reached the server.
struct Arrivals {
  std::mutex mutex;
  std::vector<Clock::time_point> at;
  void Add() {
    const std::lock_guard lock(mutex);
    at.push_back(Clock::now());
  }
};

// Starts a GET of each path on the server at once and waits for them all to end.
bool RunAtOnce(const LoopbackServer& server, std::initializer_list<const char*> paths) {
  auto ended = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto done = std::make_shared<std::size_t>(0);
  for (const char* path : paths) {
    TransferRequest request;
    request.url = server.Url(path);
    StartTransfer(std::move(request), [ended, done](TransferResult) {
      const std::lock_guard lock(ended->first);
      ++*done;
      ended->second.notify_all();
    });
  }
  std::unique_lock lock(ended->first);
  return ended->second.wait_for(lock, 30s, [&] { return *done == paths.size(); });
}

// Run one at a time on one connection, the requests behind the one told to wait are in libcurl's
// queue when the 429 comes: they wait too, even the one libcurl hands the freed connection at
// once (the gate stops it just before its request would go out).
TEST(HostGateTest, RetryAfterHoldsBackTheHostsOtherRequests) {
  SetMaxHostConnections(1);
  Arrivals arrivals;
  std::optional<Clock::time_point> told;
  LoopbackServer server([&](const RecordedRequest& r) {
    const std::lock_guard lock(arrivals.mutex);
    if (r.target == "/busy") {
      told = Clock::now();
      return MakeReply("429 Too Many Requests", {"Retry-After: 1"}, "");
    }
    arrivals.at.push_back(Clock::now());
    return MakeReply("200 OK", {}, "ok");
  });
  ASSERT_TRUE(RunAtOnce(server, {"/busy", "/a", "/b", "/c", "/d"}));
  SetMaxHostConnections(kDefaultHostConnections);
  const std::lock_guard seen(arrivals.mutex);
  ASSERT_TRUE(told);
  ASSERT_EQ(arrivals.at.size(), 4u);
  // Retry-After is in whole seconds, counted from when the 429 reached the loop.
  const auto during = std::count_if(arrivals.at.begin(), arrivals.at.end(),
                                    [&](auto at) { return at >= *told && at - *told < 900ms; });
  EXPECT_EQ(during, 0);
}

TEST(HostGateTest, RequestsPerSecondSpacesTheLoopsStarts) {
  SetRequestsPerSecond(4);
  Arrivals arrivals;
  LoopbackServer server([&](const RecordedRequest&) {
    arrivals.Add();
    return MakeReply("200 OK", {}, "ok");
  });
  const Clock::time_point started = Clock::now();
  ASSERT_TRUE(RunAtOnce(server, {"/a", "/b", "/c"}));
  SetRequestsPerSecond(0);
  const std::lock_guard seen(arrivals.mutex);
  ASSERT_EQ(arrivals.at.size(), 3u);
  // Starts 250 ms apart: the second no sooner than 250 ms after the first, the third 500 ms.
  EXPECT_GE(arrivals.at[1] - started, 250ms);
  EXPECT_GE(arrivals.at[2] - started, 500ms);
}

}  // namespace
}  // namespace gallery
