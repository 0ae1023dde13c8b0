/*
 * Starts a private Xvfb and, once its socket file appears, points DISPLAY and the Qt platform at
 * it; the destructor terminates it.
 */
#include "own_x_display.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace testsupport {

OwnXDisplay::OwnXDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // Display numbers fall between 170 and 669, derived from the process id.
    const int number = 170 + int(QCoreApplication::applicationPid() % 500);
    const QString display = QStringLiteral(":%1").arg(number);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    m_server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    bool ready = m_server.waitForStarted(5000);
    // Polls up to 100 times at 50 ms, about five seconds; Xvfb exiting ends the wait.
    for (int i = 0; ready && i < 100 && !QFile::exists(socket); ++i)
        ready = !m_server.waitForFinished(50); // still running: keep waiting for its socket
    if (ready && QFile::exists(socket)) {
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

OwnXDisplay::~OwnXDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

} // namespace testsupport
