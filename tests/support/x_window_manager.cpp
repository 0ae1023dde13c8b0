#include "x_window_manager.h"

#include "platform/desktop/x11.h"

#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

namespace testsupport {

namespace {

namespace x11 = platform::x11;

xcb_connection_t* connection()
{
    return x11::connection();
}

QByteArray nameOf(xcb_connection_t* c, xcb_atom_t a)
{
    const auto reply = x11::reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
    return reply ? QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                 : QByteArray();
}

x11::ReplyPtr<xcb_get_property_reply_t> property(xcb_window_t window, const QByteArray& name, xcb_atom_t type)
{
    xcb_connection_t* c = connection();
    return x11::reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, x11::atom(c, name), type, 0, 1024), nullptr));
}

} // namespace

QStringList netWmStates(const QWidget* window)
{
    QStringList names;
    if (!connection())
        return names;
    const auto reply = property(xcb_window_t(window->winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
    if (!reply || reply->type != XCB_ATOM_ATOM)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        names << QString::fromLatin1(nameOf(connection(), atoms[i]));
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<uint32_t> netWmDesktop(const QWidget* window)
{
    if (!connection())
        return std::nullopt;
    const auto reply = property(xcb_window_t(window->winId()), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

void dropNetWmStates(const QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_delete_property(c, xcb_window_t(window->winId()), x11::atom(c, "_NET_WM_STATE"));
    xcb_delete_property(c, xcb_window_t(window->winId()), x11::atom(c, "_NET_WM_DESKTOP"));
    xcb_flush(c);
}

QString keptStates(const QWidget* window)
{
    const QString prefix = QStringLiteral("_NET_WM_STATE_");
    QStringList kept;
    for (const QString& state : netWmStates(window))
        if (QStringList{QStringLiteral("ABOVE"), QStringLiteral("SKIP_PAGER"), QStringLiteral("SKIP_TASKBAR")}.contains(
                state.mid(prefix.size())))
            kept << state.mid(prefix.size());
    if (netWmDesktop(window) == 0xFFFFFFFFu)
        kept << QStringLiteral("all desktops");
    return kept.join(QLatin1Char(' '));
}

OwnWindowManager::OwnWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty() || !connection())
        return;
    // It names its check window on the root before it takes windows in; the command it runs
    // once it has started says when it does.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(openbox,
                    {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("echo started")});
    if (!m_process.waitForStarted(5000))
        return;
    QByteArray said;
    while (!said.contains("started") && m_process.waitForReadyRead(10000))
        said += m_process.readAllStandardOutput();
    m_running = said.contains("started");
}

bool OwnWindowManager::settle()
{
    xcb_connection_t* c = connection();
    if (!m_running || !c)
        return false;
    // The root of the screen openbox manages: the one $DISPLAY names, as for the program's windows.
    const xcb_window_t root = x11::root(c);
    if (!m_probe) {
        m_probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // The manager handles requests in turn: once it has answered this one, it has handled the
    // ones before.
    xcb_delete_property(c, m_probe, x11::atom(c, "_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = m_probe;
    request.type = x11::atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    return QTest::qWaitFor(
        [&] {
            const auto extents = property(m_probe, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
            return extents && xcb_get_property_value_length(extents.get()) == 16;
        },
        5000);
}

OwnWindowManager::~OwnWindowManager()
{
    if (xcb_connection_t* c = m_probe ? connection() : nullptr) {
        xcb_destroy_window(c, m_probe);
        xcb_flush(c);
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
}

} // namespace testsupport
