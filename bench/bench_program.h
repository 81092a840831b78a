#pragma once

// The program's window and engine on a benchmark site, on Qt's offscreen platform.

#include <QApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>

#include "app/engine/album_engine.h"
#include "app/engine/background_work.h"
#include "app/window/gallery_window.h"

namespace gallery::bench {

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

}  // namespace gallery::bench
