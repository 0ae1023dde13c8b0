#pragma once
// The few X11 requests Qt has no API for (window-manager states, the compositing manager's
// selection, window shapes in the server's pixels), made on Qt's own xcb connection. Everything here answers "nothing"
// when the program does not run on X11.

#include <QByteArray>
#include <QList>
#include <QRegion>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

namespace platform::x11 {

// A reply from xcb, freed with free().
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> reply(Reply* r)
{
    return ReplyPtr<Reply>(r, &std::free);
}

// Qt's connection to the X server; null on other platforms.
xcb_connection_t* connection();
// The atom of that name; XCB_ATOM_NONE when onlyIfExists and the server has none yet.
xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists = false);

// A window's property of atoms (_NET_WM_STATE); empty when it has none of that type.
QList<xcb_atom_t> atomsOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
// A window's property of one CARDINAL (_NET_WM_DESKTOP); nullopt when it has none.
std::optional<uint32_t> cardinalOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

// A client message to the window manager about a window, sent to the root of that window's
// screen, where the window manager listens (_NET_WM_STATE, _NET_WM_DESKTOP, ...).
void sendToWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const QByteArray& type,
                         std::array<uint32_t, 5> data);

// The root window of the screen $DISPLAY names, which is the screen Qt's windows open on.
xcb_window_t root(xcb_connection_t* connection);
// The root window of the screen a window is on (Qt can move a window to another screen of the
// same display); root(connection) when the server does not know the window.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window);
// The selection a compositing manager of that screen owns while it runs (_NET_WM_CM_S<screen>).
xcb_atom_t compositingManagerSelection(xcb_connection_t* connection);
// True when a compositing manager runs on that screen.
bool compositingManagerRunning(xcb_connection_t* connection);

// The SHAPE extension's regions of a window, in the server's (device) pixels from the window's
// corner: where it shows (bounding) and where it takes the pointer (input). nullopt gives the
// whole window back. Nothing where the server has no SHAPE.
enum class ShapeKind { Bounding, Input };
void setShape(xcb_connection_t* connection, xcb_window_t window, ShapeKind kind, const std::optional<QRegion>& region);

} // namespace platform::x11
