// A 20 KiB picture through WinInetFetch and a 100 KiB page through WinHttpFetch, each from a
// loopback server, beside bare libcurl (one easy handle for all requests, same URL, body collected
// into a string) in the same run. Both keep one connection open from request to request, so the
// figures compare the work of a request; the album benchmark covers the connections.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bare_curl.h"
#include "tools/loopback_server.h"
#include "web/curl_global.h"
#include "web/curl_share.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery::bench {
namespace {

void BareCurl(benchmark::State& state, const std::string& url) {
  CURL* easy = curl_easy_init();
  for (auto _ : state) {
    std::string body;
    SetUpBareGet(easy, url, &body, "");
    curl_easy_perform(easy);
    benchmark::DoNotOptimize(body);
  }
  curl_easy_cleanup(easy);
}

// A server answering every request with `body`; it lives until the process ends.
LoopbackServer& ServeBody(std::string body) {
  return *new LoopbackServer(
      [body = std::move(body)](const RecordedRequest&) { return MakeReply("200 OK", {}, body); });
}

LoopbackServer& PictureServer() {
  static LoopbackServer& server = ServeBody(std::string(20 * 1024, '\xAB'));
  return server;
}

// 100 KiB of a GBK list page.
std::string ListPage() {
  std::string page = "<html><head><meta charset=\"gb2312\"></head><body>";
  while (page.size() < 100 * 1024) {
    page += "<li><a href=\"/gexing/1.html\">\xCD\xB7\xCF\xF1</a></li>\r\n";
  }
  page.resize(100 * 1024);
  return page;
}

LoopbackServer& PageServer() {
  static LoopbackServer& server = ServeBody(ListPage());
  return server;
}

void BM_WinInetFetchPicture(benchmark::State& state) {
  const Text url(PictureServer().Url("/p.jpg"));
  for (auto _ : state) benchmark::DoNotOptimize(WinInetFetch(url));
}

void BM_PictureBaselineCurl(benchmark::State& state) {
  BareCurl(state, PictureServer().Url("/p.jpg"));
}

void BM_WinHttpFetchPage(benchmark::State& state) {
  const Text url(PageServer().Url("/list.html"));
  for (auto _ : state) benchmark::DoNotOptimize(WinHttpFetch(url));
}

void BM_PageBaselineCurl(benchmark::State& state) {
  BareCurl(state, PageServer().Url("/list.html"));
}

BENCHMARK(BM_WinInetFetchPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureBaselineCurl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WinHttpFetchPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageBaselineCurl)->Unit(benchmark::kMicrosecond);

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
