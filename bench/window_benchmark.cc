// The window thread's side, on Qt's offscreen platform with the real window and engine:
// - a key press to a kept album (or one fetched ahead) until all seventeen boxes are painted,
//   beside one round trip of a 200 ms link;
// - the longest gap between two turns of the event loop while an album of seventeen
//   12-megapixel JPEGs loads and decodes, beside the aim of 30 ms;
// - an album of seventeen animated GIFs playing: the share of one core the whole process takes,
//   beside the aim of 15%, and the window thread's longest gap meanwhile, beside 30 ms;
// - the peak resident memory while an album of seventeen 200-frame GIFs plays (run alone).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/album_engine.h"
#include "app/window/gallery_window.h"
#include "app/window/picture_box.h"
#include "bench/bench_program.h"
#include "bench/bench_site.h"
#include "bench/big_jpeg.h"
#include "tools/demo_pictures.h"
#include "tools/picture_encode.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace gallery::bench {
namespace {

void BM_KeptAlbumKeyToPainted(benchmark::State& state) {
  const BenchSite site(DemoJpeg(3, 3), nullptr, LinkModel{std::chrono::milliseconds(200)});
  Program program(site.Site(), true);
  if (!program.WaitForWhole(Text("1"), [&] {
        const StoredAlbum* ahead = program.engine().Store().Find(Text("2"));
        return ahead && ahead->Whole(false);
      })) {
    state.SkipWithError("the first album and the one after it did not arrive");
  }
  bool forward = true;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    QTest::keyClick(&program.window(), forward ? Qt::Key_Right : Qt::Key_Left);
    program.window().repaint();  // paints every box now
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    forward = !forward;
  }
}

void BM_OneRoundTrip200ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.200);
}

// Each iteration chooses an album not seen before and turns the event loop until it is whole;
// the iteration's time is the longest gap between two turns.
void BM_LoopGapWhileBigAlbumLoads(benchmark::State& state) {
  const BenchSite site(BigJpeg());
  Program program(site.Site(), false);
  (void)program.WaitForWhole(Text("1"));
  int id = 1;
  for (auto _ : state) {
    const Text album(std::to_string(++id));
    program.engine().ChooseAlbum(id - 1);
    Clock::duration longest{};
    Clock::time_point last = Clock::now();
    const Clock::time_point deadline = last + std::chrono::minutes(1);
    for (;;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      const Clock::time_point now = Clock::now();
      longest = std::max(longest, now - last);
      last = now;
      const StoredAlbum* stored = program.engine().Store().Find(album);
      if ((stored && stored->Whole(false)) || now > deadline) break;
    }
    state.SetIterationTime(std::chrono::duration<double>(longest).count());
  }
}

void BM_GapAim30ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.030);
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Turns the event loop for `span` and gives the longest gap between two turns.
Clock::duration TurnLoopFor(Clock::duration span) {
  Clock::duration longest{};
  Clock::time_point last = Clock::now();
  const Clock::time_point end = last + span;
  while (last < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
  }
  return longest;
}

// Seventeen GIFs of 10 frames at 100 ms, larger than a box, as avatar sites serve them, playing
// after a second to settle.
class AnimatedAlbum {
 public:
  AnimatedAlbum() : site_(EncodeAnimatedGif(240, 180, 10, 10)), program_(site_.Site(), false) {}
  bool Playing() {
    if (!program_.WaitForWhole(Text("1"))) return false;
    (void)TurnLoopFor(std::chrono::seconds(1));
    const QList<PictureBox*> boxes = program_.window().findChildren<PictureBox*>();
    return std::count_if(boxes.begin(), boxes.end(), [](auto* box) { return box->Animates(); }) ==
           kBoxCount;
  }

 private:
  BenchSite site_;
  Program program_;
};

// Each iteration plays the album for three seconds; its time is the CPU time of every thread of
// the process over the wall time.
void BM_AnimatedAlbumCpuShare(benchmark::State& state) {
  AnimatedAlbum album;
  if (!album.Playing()) state.SkipWithError("the album did not arrive, or does not move");
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    // The loop sleeps between events, as the program's does: turning it by hand would spin.
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime((ProcessCpuSeconds() - cpuBefore) / wall);
  }
}

// The longest gap between two turns of the event loop over three seconds of the album playing.
void BM_LoopGapWhileAnimating(benchmark::State& state) {
  AnimatedAlbum album;
  if (!album.Playing()) state.SkipWithError("the album did not arrive, or does not move");
  for (auto _ : state) {
    state.SetIterationTime(
        std::chrono::duration<double>(TurnLoopFor(std::chrono::seconds(3))).count());
  }
}

void BM_CpuShareAim15Percent(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.15);
}

// Seventeen 320 × 240 GIFs of 200 frames at 20 ms: far more frames than the album's budget
// keeps, so most are decoded as they come round. Plays each through twice.
void BM_AnimatedAlbumPeakRss(benchmark::State& state) {
  const BenchSite site(EncodeAnimatedGif(320, 240, 200, 2));
  Program program(site.Site(), false);
  if (!program.WaitForWhole(Text("1"))) state.SkipWithError("the album did not arrive");
  for (auto _ : state) (void)TurnLoopFor(std::chrono::seconds(8));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_KeptAlbumKeyToPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_OneRoundTrip200ms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoopGapWhileBigAlbumLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_GapAim30ms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AnimatedAlbumCpuShare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_LoopGapWhileAnimating)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CpuShareAim15Percent)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AnimatedAlbumPeakRss)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gallery::bench

int main(int argc, char** argv) {
  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  // A full-HD screen: Qt's offscreen one is 800 × 600, which would shrink the window below the
  // size it opens at on a desktop.
  char folder[] = "/tmp/window_benchmark.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string config = std::string(folder) + "/screens.json";
  if (std::FILE* file = std::fopen(config.c_str(), "w")) {
    std::fputs(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
               file);
    std::fclose(file);
  }
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + config));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(config.c_str());
  rmdir(folder);
  return 0;
}
