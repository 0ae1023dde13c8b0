#pragma once
// Which top-level widgets are the program's windows, and keeping message boxes above them.
// A window manager keeps a box above the window it is transient for; without one (a kiosk
// session, a bare X server) nothing restacks, and a window shown later covers a box that still
// waits for its answer. So a box also raises itself again whenever one of the program's windows
// is shown or raised while it is open.

class QWidget;

namespace platform {

// True for a window the user knows as one of the program's: top-level windows and dialogs.
// False for the helpers that happen to be top-level widgets: a menu bar with no parent,
// popups and tooltips, and overlays that take no input.
bool isProgramWindow(const QWidget* widget);

// The window message boxes belong to when their caller names none; the shell installs its main
// window. Forgotten when that window is destroyed.
void setDialogOwner(QWidget* owner);
QWidget* dialogOwner();

// While it lives, keeps a top-level box above the program's other windows: on top where a
// window manager keeps such windows, transient for its parent or else for the dialog owner
// while that shows, and raised again after every other program window that is shown or
// raised. Boxes kept at the same time stay in the order they opened, the newest on top.
// Construct it once the box's window flags are final, just before the box shows.
class KeepOnTop {
public:
    explicit KeepOnTop(QWidget* box);
    ~KeepOnTop();
    KeepOnTop(const KeepOnTop&) = delete;
    KeepOnTop& operator=(const KeepOnTop&) = delete;

private:
    QWidget* m_box;
};

} // namespace platform
