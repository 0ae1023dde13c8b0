#pragma once
// The few X11 requests Qt has no API for (window-manager states, the compositing manager's
// selection, input shapes), made on Qt's own xcb connection. Everything here answers "nothing"
// when the program does not run on X11.

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

} // namespace platform::x11
