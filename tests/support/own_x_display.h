#pragma once
// An X display of the test's own (an Xvfb started for it), for tests that read back what a real
// X server holds: window properties, what is on the screen. Make it before the QApplication and
// keep it until after: while it runs, DISPLAY names it and Qt is asked for its xcb platform.
// Without Xvfb nothing changes; such tests check QGuiApplication::platformName() and skip.

#include <QProcess>

namespace testsupport {

class OwnXDisplay {
public:
    OwnXDisplay();
    ~OwnXDisplay();
    OwnXDisplay(const OwnXDisplay&) = delete;
    OwnXDisplay& operator=(const OwnXDisplay&) = delete;

    bool running() const { return m_server.state() != QProcess::NotRunning; }

private:
    QProcess m_server;
};

} // namespace testsupport
