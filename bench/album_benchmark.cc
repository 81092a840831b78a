// Showing albums through the album engine (headless controls, the benchmark thread playing the
// window thread):
// - a warm album (connections open, nothing kept), from the request for its page to its last
//   picture decoded, on a modelled link of 50 ms and 200 ms round trips, over http and https,
//   beside the floor of the model: one round trip for the page and three for seventeen pictures
//   on six connections;
// - the same on an instant loopback beside the same 18 requests made with bare libcurl, one after
//   another on one connection, and at once on at most six connections as the engine has;
// - over HTTP/2 with nginx when bench/run_all.sh provides it (GALLERY_BENCH_H2_*), beside its
//   floor of 1 + 1 round trips;
// - decoding 12-megapixel JPEGs at box size beside decoding them whole;
// - memory: the peak while stepping through 40 albums of 17 such pictures, and the growth from
//   30 to 300 small albums (run with --benchmark_filter=Rss, see run_all.sh);
// - threads: how many the program holds with an album on screen and the next one fetched ahead
//   (run with --benchmark_filter=Threads, see run_all.sh).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/album_engine.h"
#include "app/engine/background_work.h"
#include "app/pictures/picture_decoder.h"
#include "bench/bare_curl.h"
#include "bench/bench_site.h"
#include "bench/big_jpeg.h"
#include "tools/demo_pictures.h"
#include "tools/headless_controls.h"
#include "tools/loopback_server.h"
#include "tools/picture_encode.h"
#include "tools/post_queue.h"
#include "tools/test_ca.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace gallery::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The certificate authority the engine trusts for the modelled https sites; empty: the system's.
std::string& BenchCaFile() {
  static std::string path;
  return path;
}

// The album engine as the window drives it, without a window.
class Browser {
 public:
  explicit Browser(GallerySite site, bool prefetch = false) {
    EngineSettings settings;
    settings.site = std::move(site);
    settings.prefetch = prefetch;
    settings.caFile = BenchCaFile();
    engine_ = std::make_unique<AlbumEngine>(controls_, settings, work_);
    engine_->HandleWindowCreated();
    Wait();
  }
  // Album `id` (1 … kListedAlbums) chosen in the drop-down, its pictures all in; false when they
  // did not all arrive.
  bool Show(int id) {
    engine_->ChooseAlbum(id - 1);
    return Wait();
  }
  bool Next() {
    engine_->NextAlbum();
    return Wait();
  }
  [[nodiscard]] bool Whole() const { return HasAllPictures(engine_->ShownAlbum()); }
  // Waits until the album fetched ahead has all its pictures; false when it did not.
  bool WaitAhead() {
    return queue_.RunUntil([&] { return HasAllPictures(engine_->AheadAlbum()); },
                           std::chrono::seconds(60));
  }

 private:
  [[nodiscard]] bool HasAllPictures(const std::optional<Text>& id) const {
    const StoredAlbum* album = id ? engine_->Store().Find(*id) : nullptr;
    return album && album->Whole(false) && !album->Wanted(false).empty();
  }
  bool Wait() {
    return queue_.RunUntil(
        [&] {
          const std::optional<Text> shown = engine_->ShownAlbum();
          const StoredAlbum* album = shown ? engine_->Store().Find(*shown) : nullptr;
          return album && (album->Settled(false) || album->page == StoredAlbum::Page::kFailed);
        },
        std::chrono::seconds(60));
  }

  HeadlessControls controls_;
  PostQueue queue_;
  BackgroundWork work_{queue_.Poster()};
  std::unique_ptr<AlbumEngine> engine_;
};

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long CurrentRssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// ---- Warm albums on a modelled link ----

struct ModelledSites {
  TestCa ca;
  std::string caFile = "/tmp/gallery-album-benchmark-ca-" + std::to_string(getpid()) + ".pem";
  TlsIdentity identity = ca.Issue("127.0.0.1");
  ModelledSites() {
    ca.WriteCertificate(caFile);
    BenchCaFile() = caFile;
  }
  ~ModelledSites() { std::remove(caFile.c_str()); }
};

ModelledSites& Modelled() {
  static ModelledSites sites;
  return sites;
}

// Each iteration shows an album not seen before; the first, not timed, opens the connections.
void WarmAlbum(benchmark::State& state, const GallerySite& site) {
  Browser browser(site);
  int id = 1;
  if (!browser.Show(++id)) state.SkipWithError("the first album did not arrive");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool whole = browser.Show(++id) && browser.Whole();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!whole) state.SkipWithError("an album did not arrive whole");
  }
}

void WarmAlbumModelled(benchmark::State& state, bool secure, int roundTripMs) {
  const BenchSite site(DemoJpeg(1, 1), secure ? &Modelled().identity : nullptr,
                       LinkModel{std::chrono::milliseconds(roundTripMs)});
  WarmAlbum(state, site.Site());
}

// The floor of the model, worked out rather than measured: rounds round trips.
void Floor(benchmark::State& state, int roundTripMs, int rounds) {
  for (auto _ : state) state.SetIterationTime(roundTripMs * rounds / 1000.0);
}

void BM_WarmAlbumHttp50ms(benchmark::State& s) { WarmAlbumModelled(s, false, 50); }
void BM_WarmAlbumHttps50ms(benchmark::State& s) { WarmAlbumModelled(s, true, 50); }
void BM_WarmAlbumHttp200ms(benchmark::State& s) { WarmAlbumModelled(s, false, 200); }
void BM_WarmAlbumHttps200ms(benchmark::State& s) { WarmAlbumModelled(s, true, 200); }
// The page, then 17 pictures on 6 connections: 6 + 6 + 5.
void BM_FloorSixConnections50ms(benchmark::State& s) { Floor(s, 50, 1 + 3); }
void BM_FloorSixConnections200ms(benchmark::State& s) { Floor(s, 200, 1 + 3); }

// ---- HTTP/2 against nginx, when run_all.sh started one ----

// The album files for nginx's folder, which it serves as the site and as the picture server:
// list page, album pages pointing at its picture address, and the pictures.
void WriteH2Site(const std::string& folder, const std::string& pictureRoot) {
  const std::string avatar = DemoJpeg(1, 1);
  std::filesystem::create_directories(folder + "/gexingqqziyuan/touxiang");
  std::filesystem::create_directories(folder + "/gexing");
  std::ofstream list(folder + "/gexingqqziyuan/touxiang/index.html", std::ios::binary);
  list << "<html><body><ul>\r\n";
  for (int id = 1; id <= 200; ++id) {
    list << "<li> <a href=\"/gexing/" << id << ".html\" title=\"x\">x</a></li>\r\n";
    std::ofstream page(folder + "/gexing/" + std::to_string(id) + ".html", std::ios::binary);
    page << "<html><body>\r\n";
    for (int n = 1; n <= 18; ++n) {
      const std::string name = std::to_string(id) + "-" + std::to_string(n) + ".jpg";
      page << "<img src=\"" << pictureRoot << name << "\"/>\r\n";
      std::ofstream(folder + "/" + name, std::ios::binary) << avatar;
    }
    page << "</body></html>";
  }
  list << "</ul></body></html>";
}

void BM_WarmAlbumHttp2(benchmark::State& state) {
  const char* site = std::getenv("GALLERY_BENCH_H2_SITE");
  const char* pictures = std::getenv("GALLERY_BENCH_H2_PICTURES");
  const char* ca = std::getenv("GALLERY_BENCH_H2_CA");
  const char* folder = std::getenv("GALLERY_BENCH_H2_FOLDER");
  if (!site || !pictures || !ca || !folder) {
    state.SkipWithError("no HTTP/2 site (bench/run_all.sh starts one)");
    for (auto _ : state) {
    }
    return;
  }
  WriteH2Site(folder, pictures);
  BenchCaFile() = ca;
  WarmAlbum(state, {Text(site), {Text(pictures)}});
}

// The same album's 18 requests with bare libcurl on a warm HTTP/2 connection: the page, then the
// 17 pictures at once. No decoding, no window: what the link and the server allow.
void BM_Http2BaselineCurl(benchmark::State& state) {
  const char* site = std::getenv("GALLERY_BENCH_H2_SITE");
  const char* pictures = std::getenv("GALLERY_BENCH_H2_PICTURES");
  const char* ca = std::getenv("GALLERY_BENCH_H2_CA");
  if (!site || !pictures || !ca) {
    state.SkipWithError("no HTTP/2 site (bench/run_all.sh starts one)");
    for (auto _ : state) {
    }
    return;
  }
  BareCurlMulti multi;
  int id = 100;
  const auto album = [&](int n) {
    std::vector<std::string> urls;
    for (int k = 2; k <= 18; ++k) {
      urls.push_back(std::string(pictures) + std::to_string(n) + "-" + std::to_string(k) + ".jpg");
    }
    return urls;
  };
  multi.GetAll({std::string(site) + "/gexing/" + std::to_string(id) + ".html"}, ca);
  multi.GetAll(album(id), ca);
  for (auto _ : state) {
    ++id;
    const Clock::time_point start = Clock::now();
    multi.GetAll({std::string(site) + "/gexing/" + std::to_string(id) + ".html"}, ca);
    benchmark::DoNotOptimize(multi.GetAll(album(id), ca));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_FloorHttp2(benchmark::State& state) {
  const char* rtt = std::getenv("GALLERY_BENCH_H2_RTT_MS");
  Floor(state, rtt ? std::atoi(rtt) : 50, 1 + 1);
}

// ---- Instant loopback, beside bare libcurl one request after another ----

BenchSite& LoopbackSite() {
  static BenchSite site(DemoJpeg(1, 1));
  return site;
}

void BM_WarmAlbumLoopback(benchmark::State& state) { WarmAlbum(state, LoopbackSite().Site()); }

void BM_AlbumBaselineCurlOneByOne(benchmark::State& state) {
  const std::string root(LoopbackSite().Site().siteRoot.str());
  std::vector<std::string> urls = {root + "/gexing/7.html"};
  for (int n = 2; n <= 18; ++n) urls.push_back(root + "/pics/7-" + std::to_string(n) + ".jpg");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(BareCurlGetAll(urls));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The same 18 requests on one bare libcurl multi handle with at most six connections to the host,
// the engine's default: the page, then the 17 pictures at once. Each iteration asks for an album
// not asked for before, as the warm album does; the first, not timed, opens the connections.
void BM_AlbumBaselineCurlMultiSix(benchmark::State& state) {
  const std::string root(LoopbackSite().Site().siteRoot.str());
  const auto page = [&](int id) { return root + "/gexing/" + std::to_string(id) + ".html"; };
  const auto pictures = [&](int id) {
    std::vector<std::string> urls;
    for (int n = 2; n <= 18; ++n) {
      urls.push_back(root + "/pics/" + std::to_string(id) + "-" + std::to_string(n) + ".jpg");
    }
    return urls;
  };
  BareCurlMulti multi(6);
  int id = 1;
  multi.GetAll({page(id)}, "");
  multi.GetAll(pictures(id), "");
  for (auto _ : state) {
    ++id;
    const Clock::time_point start = Clock::now();
    multi.GetAll({page(id)}, "");
    benchmark::DoNotOptimize(multi.GetAll(pictures(id), ""));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// ---- Decoding ----

void BM_DecodeAtBoxSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(BigJpeg(), 184, 144));
}

void BM_DecodeBaselineFullSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(BigJpeg(), 0, 0));
}

// ---- Memory ----

// Forty albums of seventeen 12-megapixel JPEGs, one after another with "下一页", the store full
// after the second; the peak of the whole process, the site's server included.
void BM_RssFortyBigAlbums(benchmark::State& state) {
  const BenchSite site(BigJpeg());
  for (auto _ : state) {
    Browser browser(site.Site(), true);
    for (int album = 0; album < 40; ++album) {
      if (!browser.Next()) state.SkipWithError("an album did not arrive");
    }
  }
  state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
}

// Three hundred small albums: what stays after thirty grows by no more than the store's bound.
void BM_RssThreeHundredSmallAlbums(benchmark::State& state) {
  const BenchSite site(DemoJpeg(2, 2));
  for (auto _ : state) {
    Browser browser(site.Site(), true);
    long after30 = 0;
    for (int album = 1; album <= 300; ++album) {
      if (!browser.Next()) state.SkipWithError("an album did not arrive");
      if (album == 30) after30 = CurrentRssKb();
    }
    state.counters["rss_after_30_mb"] = static_cast<double>(after30) / 1024.0;
    state.counters["rss_after_300_mb"] = static_cast<double>(CurrentRssKb()) / 1024.0;
  }
}

// ---- Threads ----

// The entries of /proc/self/task, less the threads of the loopback server standing in for the
// site, which the program does not have.
int ProgramThreads() {
  int threads = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != kLoopbackThreadName) ++threads;
  }
  return threads;
}

// The first album on screen, whole, and the one after it fetched ahead (prefetch on), whole too:
// the threads then, the benchmark thread playing the window thread. Beside them the decoding
// threads, which the machine's cores decide.
void BM_ThreadsAlbumShownAndAhead(benchmark::State& state) {
  const BenchSite site(DemoJpeg(1, 1));
  for (auto _ : state) {
    Browser browser(site.Site(), true);
    if (!browser.Whole() || !browser.WaitAhead()) {
      state.SkipWithError("the albums did not arrive whole");
    }
    state.counters["threads"] = ProgramThreads();
  }
  state.counters["decode_threads"] = static_cast<double>(DecodeThreads());
}

BENCHMARK(BM_DecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBaselineFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmAlbumLoopback)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AlbumBaselineCurlOneByOne)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AlbumBaselineCurlMultiSix)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WarmAlbumHttp50ms)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_WarmAlbumHttps50ms)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_FloorSixConnections50ms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WarmAlbumHttp200ms)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_WarmAlbumHttps200ms)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_FloorSixConnections200ms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WarmAlbumHttp2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_Http2BaselineCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_FloorHttp2)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RssFortyBigAlbums)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RssThreeHundredSmallAlbums)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ThreadsAlbumShownAndAhead)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gallery::bench

int main(int argc, char** argv) {
  // libcurl, its share and the transfer loop before any server or transfer thread starts.
  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
