#include "app/window/clock_while_seen.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "app/window/animation_clock.h"

namespace gallery {
namespace {

class SeenWatch : public QObject {
 public:
  SeenWatch(QWidget& window, AnimationClock& clock)
      : QObject(&window), window_(window), clock_(clock) {
    window.installEventFilter(this);
    Update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::WindowStateChange:
      case QEvent::Expose:
        // The native window comes with the first show: watch its exposure from then on.
        if (watched == &window_ && window_.windowHandle() && !watching_) {
          watching_ = true;
          window_.windowHandle()->installEventFilter(this);
        }
        Update();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Update() {
    const QWindow* native = window_.windowHandle();
    clock_.SetRunning(window_.isVisible() && !window_.isMinimized() && native &&
                      native->isExposed());
  }

  QWidget& window_;
  AnimationClock& clock_;
  bool watching_ = false;
};

}  // namespace

void RunClockWhileSeen(QWidget& window, AnimationClock& clock) { new SeenWatch(window, clock); }

}  // namespace gallery
