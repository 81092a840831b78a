// Showing an album over loopback (one album page and 17 pictures through ShowAlbum with headless
// controls) beside the same 18 requests made with bare libcurl; the same over a modelled link of
// 20 ms round trips, over http and https, beside bare libcurl with a new connection per request,
// bare libcurl with one connection for all, and the floor of the model; and decoding 12-megapixel
// JPEGs at box size beside decoding them whole, with the peak memory of an album of 17 of them.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/album_display.h"
#include "app/headless_controls.h"
#include "app/picture_decoder.h"
#include "app/site.h"
#include "bench/bare_curl.h"
#include "tools/demo_pictures.h"
#include "tools/loopback_server.h"
#include "tools/picture_encode.h"
#include "tools/test_ca.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace gallery::bench {
namespace {

// A site with one album page of 18 sources and the demo site's avatar pictures, plain or over
// TLS with a certificate of a test authority, on an instant loopback or a modelled link.
class AlbumSite {
 public:
  AlbumSite(const TlsIdentity* tls, LinkModel link) {
    LoopbackServer::Handler handler = [this](const RecordedRequest& r) {
      if (r.target == "/gexing/1.html") return MakeReply("200 OK", {}, page_);
      return MakeReply("200 OK", {}, picture_);
    };
    server_ = tls ? std::make_unique<LoopbackServer>(handler, *tls)
                  : std::make_unique<LoopbackServer>(handler);
    server_->SetLinkModel(link);
    page_ = "<html><head><meta charset=\"gb2312\"></head><body>\r\n";
    for (int n = 1; n <= 18; ++n) {
      urls_.push_back(server_->Url("/pics/" + std::to_string(n) + ".jpg"));
      page_ += "<img src=\"" + urls_.back() + "\"/>\r\n";
    }
    picture_ = DemoJpeg(1, 1);
  }
  // Points the program's site and picture roots at this server.
  void Use() const { SetSiteForTesting({Text(server_->Url("")), Text(server_->Url("/pics/"))}); }
  // What a server does to connections left idle for longer than its keep-alive timeout; between
  // albums a user looks at the pictures.
  void TimeOutIdleConnections() { server_->CloseIdleConnections(); }
  std::vector<std::string> Requests() const {
    std::vector<std::string> all = {server_->Url("/gexing/1.html")};
    all.insert(all.end(), urls_.begin() + 1, urls_.end());  // source 1 is never fetched
    return all;
  }

 private:
  std::string page_;
  std::string picture_;
  std::vector<std::string> urls_;
  std::unique_ptr<LoopbackServer> server_;
};

AlbumSite& Site() {
  static AlbumSite site(nullptr, LinkModel{});
  return site;
}

void BM_ShowAlbum(benchmark::State& state) {
  Site().Use();
  HeadlessControls controls;
  for (auto _ : state) ShowAlbum(controls, "1", true);
}

void BM_ShowAlbumBaselineCurl(benchmark::State& state) {
  const std::vector<std::string> urls = Site().Requests();
  for (auto _ : state) {
    for (const std::string& url : urls) benchmark::DoNotOptimize(BareCurlGet(url));
  }
}

// The modelled link: every reply waits one round trip, the first on a connection one more for the
// TCP handshake and one more again for TLS's (tools/loopback_server.h; a model, not a
// measurement).
constexpr std::chrono::milliseconds kRoundTrip{20};

struct ModelledSites {
  TestCa ca;
  std::string caFile = "/tmp/gallery-album-benchmark-ca-" + std::to_string(getpid()) + ".pem";
  AlbumSite http{nullptr, LinkModel{kRoundTrip}};
  TlsIdentity identity = ca.Issue("127.0.0.1");
  AlbumSite https{&identity, LinkModel{kRoundTrip}};
  ModelledSites() {
    ca.WriteCertificate(caFile);
    SetCaFileForTesting(caFile);
  }
  ~ModelledSites() { std::remove(caFile.c_str()); }
};

ModelledSites& Modelled() {
  static ModelledSites sites;
  return sites;
}

AlbumSite& ModelledSite(bool secure) { return secure ? Modelled().https : Modelled().http; }

// Each album starts after the server has closed the connections the last one left open, so it
// pays one handshake, as (b) does.
void ShowAlbumOnModelledLink(benchmark::State& state, bool secure) {
  AlbumSite& site = ModelledSite(secure);
  site.Use();
  HeadlessControls controls;
  for (auto _ : state) {
    state.PauseTiming();
    site.TimeOutIdleConnections();
    state.ResumeTiming();
    ShowAlbum(controls, "1", true);
  }
  if (controls.GetPicture(18).empty()) state.SkipWithError("the album did not arrive");
}

// (a) The 18 requests with bare libcurl, each on a new connection.
void NewConnectionEach(benchmark::State& state, bool secure) {
  const std::vector<std::string> urls = ModelledSite(secure).Requests();
  for (auto _ : state) {
    for (const std::string& url : urls) {
      benchmark::DoNotOptimize(BareCurlGet(url, Modelled().caFile));
    }
  }
}

// (b) The 18 requests with bare libcurl on one connection, opened anew for each album.
void OneConnection(benchmark::State& state, bool secure) {
  const std::vector<std::string> urls = ModelledSite(secure).Requests();
  for (auto _ : state) benchmark::DoNotOptimize(BareCurlGetAll(urls, Modelled().caFile));
}

// (c) The floor of the model, worked out rather than measured: one round trip for each of the 18
// requests and the handshakes of one connection.
void ModelFloor(benchmark::State& state, bool secure) {
  const auto floor = kRoundTrip * (18 + 1 + (secure ? 1 : 0));
  for (auto _ : state) state.SetIterationTime(std::chrono::duration<double>(floor).count());
}

void BM_ShowAlbumHttp20ms(benchmark::State& state) { ShowAlbumOnModelledLink(state, false); }
void BM_NewConnectionEachHttp20ms(benchmark::State& state) { NewConnectionEach(state, false); }
void BM_OneConnectionHttp20ms(benchmark::State& state) { OneConnection(state, false); }
void BM_ModelFloorHttp20ms(benchmark::State& state) { ModelFloor(state, false); }
void BM_ShowAlbumHttps20ms(benchmark::State& state) { ShowAlbumOnModelledLink(state, true); }
void BM_NewConnectionEachHttps20ms(benchmark::State& state) { NewConnectionEach(state, true); }
void BM_OneConnectionHttps20ms(benchmark::State& state) { OneConnection(state, true); }
void BM_ModelFloorHttps20ms(benchmark::State& state) { ModelFloor(state, true); }

// A 4000 × 3000 photo-like JPEG: smooth gradients with soft waves of detail, at quality 90 about
// as large as a camera's picture.
const std::string& BigJpeg() {
  static const std::string bytes = [] {
    const int w = 4000, h = 3000;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
        p[0] = static_cast<unsigned char>(x * 255 / w);
        p[1] = static_cast<unsigned char>(y * 255 / h);
        p[2] = static_cast<unsigned char>(128 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0));
      }
    }
    const std::string bytes = EncodeJpeg(pixels, w, h, 3, 90);
    return bytes;
  }();
  return bytes;
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// An album of 17 such pictures as the boxes hold them: the downloaded bytes and the picture
// decoded at box size. Runs first, so the process's peak is this path's.
void BM_DecodeAlbumOf12MpJpegs(benchmark::State& state) {
  const std::string& jpeg = BigJpeg();
  const long before = PeakRssKb();
  for (auto _ : state) {
    std::vector<std::string> held;
    std::vector<DecodedPicture> shown;
    for (int box = 2; box <= 18; ++box) {
      held.push_back(jpeg);
      shown.push_back(DecodePicture(held.back(), 184, 144));
    }
    benchmark::DoNotOptimize(shown);
  }
  state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
  state.counters["rss_growth_mb"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
}

void BM_DecodeAtBoxSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(BigJpeg(), 184, 144));
}

void BM_DecodeBaselineFullSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(BigJpeg(), 0, 0));
}

BENCHMARK(BM_DecodeAlbumOf12MpJpegs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeAtBoxSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBaselineFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowAlbum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowAlbumBaselineCurl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowAlbumHttp20ms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_NewConnectionEachHttp20ms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_OneConnectionHttp20ms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ModelFloorHttp20ms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ShowAlbumHttps20ms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_NewConnectionEachHttps20ms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_OneConnectionHttps20ms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ModelFloorHttps20ms)->Unit(benchmark::kMillisecond)->UseManualTime();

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
