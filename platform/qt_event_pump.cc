#include "platform/qt_event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include "platform/event_pump.h"

namespace gallery::platform {
namespace {

// While a download waits on the window thread, the window repaints and can be closed, but a
// press, key or wheel turn is dropped instead of starting a handler inside the download. (Qt's
// own ExcludeUserInputEvents would hold back the window manager's close request as well.)
class InputBlocker : public QObject {
 public:
  bool active = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (active) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
          return true;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

InputBlocker* blocker = nullptr;  // lives as long as the application; window thread only

void Pump(bool includeUserInput) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  if (includeUserInput) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  if (!blocker) {
    blocker = new InputBlocker;
    blocker->moveToThread(app->thread());
    app->installEventFilter(blocker);
  }
  const bool outer = !blocker->active;
  blocker->active = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (outer) blocker->active = false;
}

}  // namespace

void InstallQtEventPump() { InstallEventPump(Pump); }

}  // namespace gallery::platform
