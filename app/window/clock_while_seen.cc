#include "app/window/clock_while_seen.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "app/window/animation_clock.h"
#include "app/window/x11_visibility.h"

namespace gallery {
namespace {

class SeenWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  SeenWatch(QWidget& window, AnimationClock& clock)
      : QObject(&window), window_(window), clock_(clock) {
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    Update();
  }
  ~SeenWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (const std::optional<bool> covered = CoveredByEvent(eventType, message, watchedId_)) {
      covered_ = *covered;
      Update();
    }
    return false;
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
        WatchCovering();
        // A window shown again hears whether it is covered anew.
        if (event->type() == QEvent::Hide) covered_ = false;
        Update();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // Asks X11 to say when the native window is covered, once for each native window it gets.
  void WatchCovering() {
    const QWindow* native = window_.windowHandle();
    if (!native || !native->handle() || native->winId() == watchedId_) return;
    if (AskForVisibilityEvents(native->winId())) watchedId_ = native->winId();
  }

  void Update() {
    const QWindow* native = window_.windowHandle();
    clock_.SetRunning(window_.isVisible() && !window_.isMinimized() && native &&
                      native->isExposed() && !covered_);
  }

  QWidget& window_;
  AnimationClock& clock_;
  bool watching_ = false;
  WId watchedId_ = 0;
  bool covered_ = false;
};

}  // namespace

void RunClockWhileSeen(QWidget& window, AnimationClock& clock) { new SeenWatch(window, clock); }

}  // namespace gallery
