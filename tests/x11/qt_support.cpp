#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "x11_support.h"

namespace kvchat::test {

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace kvchat::test
