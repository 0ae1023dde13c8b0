#pragma once
// What the program asks of the window manager for its own windows, beyond what Qt's window
// flags say: on which virtual desktops a window lies, and whether the taskbar and the pager list
// it. X11 only (the EWMH states); elsewhere the desktop decides.

#include <QFlags>

class QWidget;

namespace platform {

enum class WindowManagerState : unsigned {
    // On every virtual desktop (workspace), and still there when the user switches.
    OnAllDesktops = 1u << 0,
    // No taskbar button of its own.
    SkipTaskbar = 1u << 1,
    // Not drawn in the pager's miniature desktops.
    SkipPager = 1u << 2,
};
Q_DECLARE_FLAGS(WindowManagerStates, WindowManagerState)
Q_DECLARE_OPERATORS_FOR_FLAGS(WindowManagerStates)

// A window that belongs to the program's main window rather than standing on its own: the
// taskbar and the pager leave it out.
inline constexpr WindowManagerStates kOutOfTaskbarAndPager =
    WindowManagerStates(WindowManagerState::SkipTaskbar) | WindowManagerState::SkipPager;

// Holds these states for the window from now on, in place of any held before: asked for at once
// when the window is on the screen, again every time it shows, since a window manager forgets
// them when a window is hidden, and again when the window manager takes one away from the window
// on the screen (mutter does when a dialog that belongs to the window is activated).
void holdWindowManagerStates(QWidget* window, WindowManagerStates states);

} // namespace platform
