// The stall limit of both fetchers means "no byte for that long", counted from the last byte: a
// body that keeps moving with gaps shorter than the limit arrives whole however slow it is, and
// one that stops is cut soon after the limit. Each case runs twenty fetches at once, which also
// shows the transfers' loop timing many transfers side by side.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/loopback_server.h"
#include "web/curl_loop.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kBodyBytes = 3;
constexpr int kRuns = 20;

// "/gap/MS": a body of kBodyBytes, one byte every MS milliseconds. "/stop": two bytes of a
// hundred at once, then nothing for three seconds. The server keeps a connection open for one
// more gap after a slow body and then closes it unasked, so the replies say so: a request that
// took the connection meanwhile would wait for an answer that never comes.
Reply Route(const RecordedRequest& r) {
  const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: ";
  if (r.target.rfind("/gap/", 0) == 0) {
    return Reply{head + std::to_string(kBodyBytes) + "\r\n\r\n", 0, std::stoi(r.target.substr(5)),
                 kBodyBytes};
  }
  return Reply{head + "100\r\n\r\nxx", 3000};
}

struct Fetcher {
  const char* name;
  // Fetches url with a stall limit of one second; returns the body.
  std::function<std::string(const Text& url)> fetch;
};

const Fetcher kFetchers[] = {
    {"page fetcher",
     [](const Text& url) { return WinHttpFetch(url, {.timeoutSeconds = 1}).str(); }},
    {"raw fetcher",
     [](const Text& url) {
       return WinInetFetch(url, {.timeouts = PictureTimeouts{5s, 1s}}).str();
     }},
};

// Runs `runs` fetches of url at once; returns each one's body and time. Beyond the connections a
// host may have (web/curl_loop.h), they wait for their turn.
std::vector<std::pair<std::string, Clock::duration>> FetchAtOnce(const Fetcher& f, const Text& url,
                                                                 int runs = kRuns) {
  std::vector<std::pair<std::string, Clock::duration>> results(runs);
  std::vector<std::thread> threads;
  for (int i = 0; i < runs; ++i) {
    threads.emplace_back([&, i] {
      const Clock::time_point start = Clock::now();
      results[i].first = f.fetch(url);
      results[i].second = Clock::now() - start;
    });
  }
  for (std::thread& t : threads) t.join();
  return results;
}

void ExpectMovingBodiesWhole(const Fetcher& f) {
  LoopbackServer server(Route);
  for (int gapMs : {300, 600, 900}) {
    SCOPED_TRACE(std::string(f.name) + ", gaps of " + std::to_string(gapMs) + " ms");
    for (const auto& [body, took] :
         FetchAtOnce(f, Text(server.Url("/gap/" + std::to_string(gapMs))))) {
      EXPECT_EQ(body.size(), static_cast<std::size_t>(kBodyBytes));
    }
  }
}

// One test per fetcher, so that CTest runs them side by side.
TEST(StallLimitTest, MovingBodiesArriveWholeThroughThePageFetcher) {
  ExpectMovingBodiesWhole(kFetchers[0]);
}
TEST(StallLimitTest, MovingBodiesArriveWholeThroughTheRawFetcher) {
  ExpectMovingBodiesWhole(kFetchers[1]);
}

TEST(StallLimitTest, StoppedBodyIsCutSoonAfterTheLimit) {
  LoopbackServer server(Route);
  for (const Fetcher& f : kFetchers) {
    SCOPED_TRACE(f.name);
    // As many as run at once, so that each one's time starts with its request.
    for (const auto& [body, took] :
         FetchAtOnce(f, Text(server.Url("/stop")), static_cast<int>(MaxHostConnections()))) {
      EXPECT_EQ(body, "xx");
      // The two bytes come with the headers, at once; the limit counts from them.
      EXPECT_GE(took, 1000ms);
      EXPECT_LT(took, 1500ms);
    }
  }
}

}  // namespace
}  // namespace gallery
