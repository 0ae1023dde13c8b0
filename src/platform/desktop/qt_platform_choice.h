#pragma once
// Which Qt platform plugin Kelvara asks for. Its windows place and move themselves (prints beside
// the main window, dragging, shaking), which a Wayland client may not do, so on a Wayland desktop
// it runs through XWayland. Decided before the application object exists: Qt loads its plugin
// when that is made.

#include <QByteArray>

#include <optional>

namespace platform {

struct QtPlatformEnvironment {
    QByteArray qpaPlatform;      // QT_QPA_PLATFORM
    QByteArray sessionType;      // XDG_SESSION_TYPE
    QByteArray waylandDisplay;   // WAYLAND_DISPLAY
    QByteArray display;          // DISPLAY
    bool platformOption = false; // -platform on the command line
};

// This process's environment and command line.
QtPlatformEnvironment currentQtPlatformEnvironment(int argc, char* argv[]);

// The plugin list to ask Qt for, or nothing to leave Qt's own choice. Nothing when the user chose
// a platform, outside a Wayland session (Qt takes X11 there) and when no X display is named;
// otherwise "xcb;wayland": XWayland when it answers, Wayland when it does not.
std::optional<QByteArray> chooseQtPlatform(const QtPlatformEnvironment& environment);

} // namespace platform
