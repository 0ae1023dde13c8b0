#include "platform/desktop/x11.h"

#include <QGuiApplication>

namespace platform::x11 {

xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(name.size()), name.constData());
    const auto interned = reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace platform::x11
