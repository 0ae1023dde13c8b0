/*
 * Wraps the raw xcb requests the program makes on Qt's own X connection: interning atoms, reading
 * ATOM and CARDINAL window properties, sending client messages to a root window, finding root
 * windows, checking the compositing manager's selection owner and setting SHAPE regions. Each
 * request that expects an answer blocks on its xcb_*_reply and hands the malloc'd reply to
 * reply(), so it is freed when the function returns. A missing reply becomes an empty list,
 * nullopt, XCB_ATOM_NONE or a fallback root. The screen number is parsed from $DISPLAY on each
 * call, so root() and compositingManagerSelection() agree on one screen.
 */
#include "platform/desktop/x11.h"

#include <QGuiApplication>
#include <QList>

#include <xcb/shape.h>

#include <algorithm>

namespace platform::x11 {

xcb_connection_t* connection()
{
    // qApp is null outside a running application, and nativeInterface gives null when Qt does not
    // run on the xcb platform.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists)
{
    // only_if_exists set to 1 keeps the server from creating the atom, and the reply then carries
    // XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(name.size()), name.constData());
    const auto interned = reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<xcb_atom_t> atomsOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // long_length counts 32-bit units, so at most 1024 atoms are read from the start of the
    // property.
    const auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    QList<xcb_atom_t> atoms;
    if (!answer || answer->type != XCB_ATOM_ATOM || answer->format != 32)
        return atoms;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(answer.get()));
    // The value length is in bytes, so dividing by 4 gives the number of 32-bit atoms.
    for (int i = 0; i < xcb_get_property_value_length(answer.get()) / 4; ++i)
        atoms << values[i];
    return atoms;
}

std::optional<uint32_t> cardinalOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // Exactly 4 bytes means one 32-bit value, the single unit that was asked for.
    if (!answer || answer->type != XCB_ATOM_CARDINAL || xcb_get_property_value_length(answer.get()) != 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(answer.get()));
}

void sendToWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const QByteArray& type,
                         std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, type);
    std::copy(data.begin(), data.end(), message.data.data32);
    // propagate is 0 and the mask selects substructure redirect and notify on the root, where the
    // window manager listens.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

namespace {

int screenNumber()
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb parse $DISPLAY. The host string is allocated by xcb and freed here. A
    // failed parse counts as screen 0.
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &screen) != 0;
    std::free(host);
    return parsed ? screen : 0;
}

} // namespace

xcb_window_t root(xcb_connection_t* connection)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    const xcb_window_t first = screens.data ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
    // For ":0.1" on a two-screen server this steps once. A screen number past the last screen runs
    // rem down to 0, and the first root is used instead.
    for (int i = screenNumber(); i > 0 && screens.rem; --i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : first;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto geometry = reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->root : root(connection);
}

xcb_atom_t compositingManagerSelection(xcb_connection_t* connection)
{
    // Screen 1 gives "_NET_WM_CM_S1". The atom is created if the server lacks it.
    return atom(connection, "_NET_WM_CM_S" + QByteArray::number(screenNumber()));
}

bool compositingManagerRunning(xcb_connection_t* connection)
{
    const xcb_atom_t selection = compositingManagerSelection(connection);
    const auto owner =
        reply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void setShape(xcb_connection_t* connection, xcb_window_t window, ShapeKind kind, const std::optional<QRegion>& region)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    const xcb_shape_kind_t sk = kind == ShapeKind::Bounding ? XCB_SHAPE_SK_BOUNDING : XCB_SHAPE_SK_INPUT;
    if (!region) {
        // A None pixmap with SET removes that shape, giving back the whole window.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, sk, window, 0, 0, XCB_PIXMAP_NONE);
    } else {
        QList<xcb_rectangle_t> rectangles;
        rectangles.reserve(region->rectCount());
        for (const QRect& r : *region)
            rectangles.append({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, sk, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             uint32_t(rectangles.size()), rectangles.constData());
    }
    // No reply is awaited here, so the request is flushed to reach the server now.
    xcb_flush(connection);
}

} // namespace platform::x11
