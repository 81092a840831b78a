// The window thread's side, on Qt's offscreen platform with the real window and engine:
// - a key press to a kept album (or one fetched ahead) until all seventeen boxes are painted,
//   beside one round trip of a 200 ms link;
// - the longest gap between two turns of the event loop while an album of seventeen
//   12-megapixel JPEGs loads and decodes, beside the aim of 30 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/album_engine.h"
#include "app/window/gallery_window.h"
#include "bench/bench_site.h"
#include "bench/big_jpeg.h"
#include "tools/demo_pictures.h"
#include "tools/picture_encode.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace gallery::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The program's window and engine on a site, shown and active.
class Program {
 public:
  Program(const GallerySite& site, bool prefetch) {
    EngineSettings settings;
    settings.site = site;
    settings.prefetch = prefetch;
    // Pictures decoded for the largest box the screen allows, as the program does.
    const QSize fit = window_.PictureFitPixels();
    settings.fitWidth = fit.width();
    settings.fitHeight = fit.height();
    work_ = std::make_unique<BackgroundWork>(
        [this](std::function<void()> fn) { window_.Post(std::move(fn)); });
    engine_ = std::make_unique<AlbumEngine>(window_, settings, *work_);
    window_.Attach(*engine_, *work_);
    engine_->HandleWindowCreated();
    window_.show();
    window_.activateWindow();
    (void)QTest::qWaitForWindowActive(&window_);
  }
  ~Program() { engine_.reset(); }

  GalleryWindow& window() { return window_; }
  AlbumEngine& engine() { return *engine_; }
  // Handles events until album is whole (and `also` holds), for at most a minute.
  bool WaitForWhole(
      const Text& album, const std::function<bool()>& also = [] { return true; }) {
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < deadline) {
      const StoredAlbum* stored = engine_->Store().Find(album);
      if (engine_->ShownAlbum() == album && stored && stored->Whole(false) && also()) return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
  }

 private:
  GalleryWindow window_;
  std::unique_ptr<BackgroundWork> work_;
  std::unique_ptr<AlbumEngine> engine_;
};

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

BENCHMARK(BM_KeptAlbumKeyToPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_OneRoundTrip200ms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoopGapWhileBigAlbumLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_GapAim30ms)->Unit(benchmark::kMillisecond)->UseManualTime();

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
