// One picture request through WinInetFetch, from a loopback server that sets 30 new cookies on
// every response, once the process's cookie store has taken in N such responses (N = 100, then
// 2000, in one process: the store keeps what the first run left). The store's bounds
// (web/cookie_bounds.h) should keep the two figures alike; an unbounded store makes each request
// slower by every cookie it holds.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "tools/loopback_server.h"
#include "web/curl_global.h"
#include "web/curl_share.h"
#include "web/wininet_fetch.h"

namespace gallery::bench {
namespace {

constexpr int kCookiesPerResponse = 30;

std::atomic<long> responses{0};

Reply SetNewCookies(const RecordedRequest&) {
  const long first = responses.fetch_add(1) * kCookiesPerResponse;
  std::vector<std::string> headers;
  for (long i = first; i < first + kCookiesPerResponse; ++i) {
    headers.push_back("Set-Cookie: c" + std::to_string(i) + "=v; Path=/");
  }
  return MakeReply("200 OK", headers, std::string(4096, '\xAB'));
}

void BM_PictureAfterCookieResponses(benchmark::State& state) {
  static LoopbackServer* const server = new LoopbackServer(SetNewCookies);
  const Text url(server->Url("/album/1.jpg"));
  while (responses.load() < state.range(0)) WinInetFetch(url);
  for (auto _ : state) benchmark::DoNotOptimize(WinInetFetch(url));
}

BENCHMARK(BM_PictureAfterCookieResponses)
    ->Arg(100)
    ->Arg(2000)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gallery::bench

int main(int argc, char** argv) {
  // libcurl, its share and connection pool before any server or transfer thread starts.
  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
