#include "platform/desktop/window_manager_hints.h"

#include "platform/desktop/x11.h"

#include <QGuiApplication>
#include <QWidget>

namespace platform {

void setVisibleOnAllDesktops(QWidget* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return;
    const xcb_atom_t desktop = x11::atom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const uint32_t all = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), desktop, XCB_ATOM_CARDINAL,
                        32, 1, &all);
    xcb_flush(connection);
}

} // namespace platform
