#include "platform/qt_event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>
#include <QThread>
#include <deque>
#include <memory>

#include "platform/event_pump.h"

namespace gallery::platform {
namespace {

bool IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      return false;
  }
}

// Closing is never held back, so the quit keys go through at once.
bool IsQuitShortcut(const QEvent& event) {
  if (event.type() != QEvent::Shortcut) return false;
  const QKeySequence& key = static_cast<const QShortcutEvent&>(event).key();
  return QKeySequence::keyBindings(QKeySequence::Quit).contains(key);
}

// While a download waits on the window thread, the window repaints and can be closed, but a
// press, key or wheel turn must not start a handler inside the download. Such input is kept
// here, in arrival order, and handed to the object it was meant for once no download waits:
// when the running handler has returned, or at the next point that handles all pending events.
// (Qt's own ExcludeUserInputEvents would hold back the window manager's close request too.)
class InputDeferrer : public QObject {
 public:
  // True while a download waits and pumps events on the window thread.
  bool waiting = false;

  // Hands the kept input on, oldest first. A handler it starts may download and keep more input
  // meanwhile; that joins the end of the queue and is handed on in turn.
  void Replay() {
    while (!waiting && !queue_.empty()) {
      Deferred next = std::move(queue_.front());
      queue_.pop_front();
      if (next.target) QCoreApplication::sendEvent(next.target, next.event.get());
    }
  }

  // Asks the window thread's event loop to replay once it next runs outside a download. Posted
  // events are delivered before newly arrived window-system input, so the order holds.
  void RequestReplay() {
    if (queue_.empty() || replayRequested_) return;
    replayRequested_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          replayRequested_ = false;
          Replay();  // inside a download this does nothing; the pump asks again afterwards
        },
        Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!waiting || !IsUserInput(*event) || IsQuitShortcut(*event)) return false;
    // Window-system input reaches the window first, which routes it to the widget under the
    // pointer or with the focus. It is kept on the widget's side of that routing: handed to the
    // window again later it would not reach the widget.
    if (watched->isWindowType()) return false;
    queue_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }

 private:
  struct Deferred {
    QPointer<QObject> target;
    std::unique_ptr<QEvent> event;
  };
  std::deque<Deferred> queue_;
  bool replayRequested_ = false;
};

InputDeferrer* deferrer = nullptr;  // lives as long as the application; window thread only

InputDeferrer& Deferrer(QCoreApplication& app) {
  if (!deferrer) {
    deferrer = new InputDeferrer;
    deferrer->moveToThread(app.thread());
    app.installEventFilter(deferrer);
  }
  return *deferrer;
}

void Pump(bool includeUserInput) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  InputDeferrer& input = Deferrer(*app);
  if (includeUserInput) {
    // Input kept during earlier waits is older than anything still queued, so it goes first.
    input.Replay();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  const bool outer = !input.waiting;
  input.waiting = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!outer) return;
  input.waiting = false;
  input.RequestReplay();
}

}  // namespace

void InstallQtEventPump() { InstallEventPump(Pump); }

}  // namespace gallery::platform
