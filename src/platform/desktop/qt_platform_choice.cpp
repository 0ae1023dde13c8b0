/*
 * Reads the variables and options Qt itself consults, then picks a plugin list from them before
 * the application object is built.
 */
#include "platform/desktop/qt_platform_choice.h"

#include <QtGlobal>

#include <cstring>

namespace platform {

QtPlatformEnvironment currentQtPlatformEnvironment(int argc, char* argv[])
{
    QtPlatformEnvironment environment;
    environment.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    environment.sessionType = qgetenv("XDG_SESSION_TYPE");
    environment.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    environment.display = qgetenv("DISPLAY");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            environment.platformOption = true;
    return environment;
}

std::optional<QByteArray> chooseQtPlatform(const QtPlatformEnvironment& environment)
{
    // An explicit choice, by variable or by option, is left to Qt unchanged.
    if (!environment.qpaPlatform.isEmpty() || environment.platformOption)
        return std::nullopt;
    // Either marker is enough. For example, XDG_SESSION_TYPE=x11 with WAYLAND_DISPLAY set still
    // counts as Wayland.
    const bool wayland = environment.sessionType == "wayland" || !environment.waylandDisplay.isEmpty();
    // Without DISPLAY there is no X server to try, so Qt's own choice stands.
    if (!wayland || environment.display.isEmpty())
        return std::nullopt;
    // Qt's xcb plugin gives way to the next one when it cannot reach the display.
    return QByteArray("xcb;wayland");
}

} // namespace platform
