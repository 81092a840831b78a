// Showing an album over loopback (one album page and 17 pictures through ShowAlbum with headless
// controls) beside the same 18 requests made with bare libcurl; and decoding 12-megapixel JPEGs
// at box size beside decoding them whole, with the peak memory of an album of 17 of them.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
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

namespace gallery::bench {
namespace {

// A site with one album page of 18 sources and the demo site's avatar pictures.
class AlbumSite {
 public:
  AlbumSite()
      : server_([this](const RecordedRequest& r) {
          if (r.target == "/gexing/1.html") return MakeReply("200 OK", {}, page_);
          return MakeReply("200 OK", {}, picture_);
        }) {
    SetSiteForTesting({Text(server_.Url("")), Text(server_.Url("/pics/"))});
    page_ = "<html><head><meta charset=\"gb2312\"></head><body>\r\n";
    for (int n = 1; n <= 18; ++n) {
      urls_.push_back(server_.Url("/pics/" + std::to_string(n) + ".jpg"));
      page_ += "<img src=\"" + urls_.back() + "\"/>\r\n";
    }
    picture_ = DemoJpeg(1, 1);
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> all = {server_.Url("/gexing/1.html")};
    all.insert(all.end(), urls_.begin() + 1, urls_.end());  // source 1 is never fetched
    return all;
  }

 private:
  std::string page_;
  std::string picture_;
  std::vector<std::string> urls_;
  LoopbackServer server_;
};

AlbumSite& Site() {
  static AlbumSite site;
  return site;
}

void BM_ShowAlbum(benchmark::State& state) {
  Site();
  HeadlessControls controls;
  for (auto _ : state) ShowAlbum(controls, "1", true);
}

void BM_ShowAlbumBaselineCurl(benchmark::State& state) {
  const std::vector<std::string> urls = Site().Requests();
  for (auto _ : state) {
    for (const std::string& url : urls) benchmark::DoNotOptimize(BareCurlGet(url));
  }
}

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

}  // namespace
}  // namespace gallery::bench

BENCHMARK_MAIN();
