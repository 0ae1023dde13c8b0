#include "platform/desktop/on_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace platform {

bool showOnScreen(QWidget* window, std::chrono::milliseconds limit)
{
    window->show();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return false;
    // An exposure is painted as it is delivered: the window has painted once isExposed() says so.
    const QDeadlineTimer deadline(limit);
    while (!handle->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!handle->isExposed())
            QThread::msleep(2);
    }
    return handle->isExposed();
}

} // namespace platform
