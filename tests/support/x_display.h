#pragma once
// An X display of the test's own: an Xvfb with no window manager, for the checks that must read
// back what the window system made of the windows (their properties, their stacking order, what
// is on the screen). Make it before the QApplication and keep it until after.

#include <QList>
#include <QProcess>
#include <QSize>

namespace testsupport {

class OwnXDisplay {
public:
    // Starts the server and points DISPLAY and QT_QPA_PLATFORM at it; call before the
    // QApplication is made. Where Xvfb is missing nothing changes and the tests skip.
    explicit OwnXDisplay(QSize screen = QSize(800, 600)) : OwnXDisplay(QList<QSize>{screen}, 0) {}
    // A server of several screens, DISPLAY naming the one at index `named`.
    OwnXDisplay(const QList<QSize>& screens, int named);
    ~OwnXDisplay();
    OwnXDisplay(const OwnXDisplay&) = delete;
    OwnXDisplay& operator=(const OwnXDisplay&) = delete;

    bool running() const { return m_server.state() != QProcess::NotRunning; }

private:
    QProcess m_server;
};

} // namespace testsupport
