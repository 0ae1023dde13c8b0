/*
 * Reads back from the X server the states and desktop a window manager set on a program's window,
 * clears them, and runs openbox as the test's own window manager. The free functions use the
 * program's X connection and return an empty result when there is none. OwnWindowManager starts
 * openbox and waits for its startup command to print; settle() then sends a frame-extents request
 * for a hidden probe window of its own and waits for the answer, and the destructor destroys that
 * probe before terminating openbox.
 */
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
    // An empty array when the server sends no reply for the atom.
    const auto reply = x11::reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
    return reply ? QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                 : QByteArray();
}

} // namespace

QStringList netWmStates(const QWidget* window)
{
    QStringList names;
    xcb_connection_t* c = connection();
    if (!c)
        return names;
    for (const xcb_atom_t state : x11::atomsOf(c, xcb_window_t(window->winId()), x11::atom(c, "_NET_WM_STATE")))
        names << QString::fromLatin1(nameOf(c, state));
    // Sorting makes the list independent of the order the manager stored the atoms in, so tests
    // can compare it as it stands.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<uint32_t> netWmDesktop(const QWidget* window)
{
    xcb_connection_t* c = connection();
    return c ? x11::cardinalOf(c, xcb_window_t(window->winId()), x11::atom(c, "_NET_WM_DESKTOP")) : std::nullopt;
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
    // Strips the prefix and keeps three names, in netWmStates' sorted order: states ABOVE, STICKY
    // and SKIP_TASKBAR on desktop 0xFFFFFFFF give "ABOVE SKIP_TASKBAR all desktops".
    for (const QString& state : netWmStates(window))
        if (QStringList{QStringLiteral("ABOVE"), QStringLiteral("SKIP_PAGER"), QStringLiteral("SKIP_TASKBAR")}.contains(
                state.mid(prefix.size())))
            kept << state.mid(prefix.size());
    // An empty optional never equals a value, so a window without a desktop adds nothing.
    if (netWmDesktop(window) == 0xFFFFFFFFu)
        kept << QStringLiteral("all desktops");
    return kept.join(QLatin1Char(' '));
}

OwnWindowManager::OwnWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    // Here m_running stays false, so settle() returns false at once.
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
    // Reads until "started" shows up or ten seconds pass with no output.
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
    // Made once on the first settle() and reused; it is never mapped.
    if (!m_probe) {
        m_probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // The manager handles requests in turn: once it has answered this one, it has handled the
    // ones before.
    xcb_delete_property(c, m_probe, x11::atom(c, "_NET_FRAME_EXTENTS"));
    x11::sendToWindowManager(c, root, m_probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    xcb_flush(c);
    const xcb_atom_t extents = x11::atom(c, "_NET_FRAME_EXTENTS");
    return QTest::qWaitFor(
        [&] {
            const auto reply = x11::reply(
                xcb_get_property_reply(c, xcb_get_property(c, 0, m_probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
            // Sixteen bytes are four 32-bit cardinals, the full set of frame extents.
            return reply && xcb_get_property_value_length(reply.get()) == 16;
        },
        5000);
}

OwnWindowManager::~OwnWindowManager()
{
    // Only a probe that settle() made is destroyed.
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
