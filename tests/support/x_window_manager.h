#pragma once
// What a window manager made of the program's windows, read back from the X server, and a
// window manager of the test's own (openbox) on the test's display: the states and desktops the
// window manager keeps for a window exist only while one manages it. Start it after the
// QApplication (on the display OwnXDisplay made) and keep it until the windows are gone.

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

namespace testsupport {

// The names of the window's _NET_WM_STATE atoms, sorted.
QStringList netWmStates(const QWidget* window);
// The window's _NET_WM_DESKTOP, when it has one (0xFFFFFFFF: every desktop).
std::optional<uint32_t> netWmDesktop(const QWidget* window);
// Removes both, as a window manager does when the window is withdrawn.
void dropNetWmStates(const QWidget* window);
// In short, what the tests look at: "ABOVE", "SKIP_PAGER" and "SKIP_TASKBAR" of the states and
// "all desktops" for the desktop 0xFFFFFFFF, in this order, separated by spaces.
QString keptStates(const QWidget* window);

class OwnWindowManager {
public:
    // Starts openbox and waits until it manages the screen; where it is missing or cannot start,
    // running() is false and the display stays bare.
    OwnWindowManager();
    ~OwnWindowManager();
    OwnWindowManager(const OwnWindowManager&) = delete;
    OwnWindowManager& operator=(const OwnWindowManager&) = delete;

    bool running() const { return m_running; }
    // Returns once the window manager has handled every request the program made before (false
    // when it did not answer): a window hidden and shown again at once is then managed anew.
    bool settle();

private:
    QProcess m_process;
    bool m_running = false;
    uint32_t m_probe = 0; // an unmapped window of the test's own, whose frame the manager measures
};

} // namespace testsupport
