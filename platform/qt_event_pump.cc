#include "platform/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "platform/event_pump.h"

namespace gallery::platform {

void InstallQtEventPump() {
  InstallEventPump([] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  });
}

}  // namespace gallery::platform
