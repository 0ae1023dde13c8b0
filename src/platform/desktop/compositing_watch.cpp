#include "platform/desktop/compositing_watch.h"

#include "platform/desktop/desktop_log.h"
#include "platform/desktop/shaped_window.h"
#include "platform/desktop/x11.h"

#include <QCoreApplication>

#include <xcb/xfixes.h>

namespace platform {

namespace {
constexpr const char* kObjectName = "kelvaraCompositingWatch";
} // namespace

CompositingWatch* CompositingWatch::instance()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Kept by the application object rather than in a variable of ours, so it ends with it.
    if (auto* watch = app->findChild<CompositingWatch*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return watch;
    return new CompositingWatch(app);
}

CompositingWatch::CompositingWatch(QObject* parent) : QObject(parent)
{
    setObjectName(QLatin1String(kObjectName));
    watchSelection();
    // Asked once the changes are watched, so none falls between.
    m_composited = translucentWindowsAvailable();
}

void CompositingWatch::watchSelection()
{
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        qCDebug(lcDesktop) << "no XFixes: compositing managers that come or go later are not seen";
        return;
    }
    // A client says which XFixes it speaks before its first request (Qt has, on this same
    // connection; saying it again costs one round trip).
    x11::reply(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    m_selection = x11::compositingManagerSelection(connection);
    m_selectionNotify = uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    xcb_xfixes_select_selection_input(connection, x11::root(connection), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void CompositingWatch::recheck()
{
    const bool composited = translucentWindowsAvailable();
    if (composited == m_composited)
        return;
    m_composited = composited;
    qCDebug(lcDesktop) << (composited ? "a compositing manager runs" : "no compositing manager runs");
    emit changed(composited);
}

bool CompositingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_selectionNotify == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != m_selectionNotify)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection)
        return false;
    // Answered once the event has been dealt with: Qt watches this selection too, and windows
    // should not change in the middle of its event handling.
    QMetaObject::invokeMethod(this, &CompositingWatch::recheck, Qt::QueuedConnection);
    return false;
}

} // namespace platform
