#pragma once
// What the program asks of the window manager for its own windows, beyond what Qt's window
// flags say.

class QWidget;

namespace platform {

// Shows the window on every virtual desktop where the window manager supports it (X11's
// _NET_WM_DESKTOP "all desktops"); elsewhere the desktop decides. Call before the window shows.
void setVisibleOnAllDesktops(QWidget* window);

} // namespace platform
