#include "platform/desktop/window_manager_hints.h"

#include "platform/desktop/x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kRemove = 0;
constexpr uint32_t kAdd = 1;
constexpr uint32_t kFromApplication = 1; // the "source indication" of a client message

// Each state and the _NET_WM_STATE atom that asks for it. Window managers disagree on the
// desktops: xfwm4 takes _NET_WM_DESKTOP "all" set before mapping for its last workspace and
// honours the sticky state; openbox honours the desktop property. So both are asked for.
constexpr std::array<std::pair<WindowManagerState, const char*>, 3> kStateAtoms{{
    {WindowManagerState::OnAllDesktops, "_NET_WM_STATE_STICKY"},
    {WindowManagerState::SkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
    {WindowManagerState::SkipPager, "_NET_WM_STATE_SKIP_PAGER"},
}};

constexpr char kKeeperName[] = "kelvaraWindowManagerStates";

// A window about to be mapped says what it wants in its properties; the window manager reads
// them when it takes the window in. Qt adds its own states to the list when it maps.
void writeBeforeMapping(xcb_connection_t* connection, xcb_window_t window, WindowManagerStates states)
{
    const xcb_atom_t stateProperty = x11::atom(connection, "_NET_WM_STATE");
    QList<xcb_atom_t> atoms = x11::atomsOf(connection, window, stateProperty);
    for (const auto& [state, name] : kStateAtoms) {
        const xcb_atom_t stateAtom = x11::atom(connection, name);
        atoms.removeAll(stateAtom);
        if (states.testFlag(state))
            atoms << stateAtom;
    }
    if (atoms.isEmpty())
        xcb_delete_property(connection, window, stateProperty);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, stateProperty, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());

    const xcb_atom_t desktop = x11::atom(connection, "_NET_WM_DESKTOP");
    if (states.testFlag(WindowManagerState::OnAllDesktops))
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &kAllDesktops);
    else if (x11::cardinalOf(connection, window, desktop) == kAllDesktops)
        xcb_delete_property(connection, window, desktop);
    xcb_flush(connection);
}

// A mapped window belongs to the window manager: it changes the window's states when asked.
void askWindowManager(xcb_connection_t* connection, xcb_window_t window, WindowManagerStates wanted,
                      WindowManagerStates unwanted)
{
    const xcb_window_t root = x11::rootOf(connection, window);
    for (const auto& [state, name] : kStateAtoms) {
        if (wanted.testFlag(state) || unwanted.testFlag(state))
            x11::sendToWindowManager(
                connection, root, window, "_NET_WM_STATE",
                {wanted.testFlag(state) ? kAdd : kRemove, x11::atom(connection, name), 0, kFromApplication, 0});
    }
    if (wanted.testFlag(WindowManagerState::OnAllDesktops)) {
        x11::sendToWindowManager(connection, root, window, "_NET_WM_DESKTOP",
                                 {kAllDesktops, kFromApplication, 0, 0, 0});
    } else if (unwanted.testFlag(WindowManagerState::OnAllDesktops)) {
        // Back to one desktop: the one the user looks at.
        const auto current = x11::cardinalOf(connection, root, x11::atom(connection, "_NET_CURRENT_DESKTOP"));
        x11::sendToWindowManager(connection, root, window, "_NET_WM_DESKTOP",
                                 {current.value_or(0), kFromApplication, 0, 0, 0});
    }
    xcb_flush(connection);
}

// Lives on the window and asks for its states again each time it shows. A window manager
// removes a window's states when it is withdrawn (hidden), so the first ones would not outlive
// the first hide. They are written before the window is mapped, so that it appears where and
// as it should, and asked for once more when the window manager has mapped it: one still busy
// letting go of the window hidden a moment before erases what was written.
class StateKeeper final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit StateKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kKeeperName));
        window->installEventFilter(this);
    }

    WindowManagerStates states;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt tells a widget of its own show before it maps the window. A spontaneous show comes
        // from the window system for a window it had mapped already (one restored from the
        // taskbar), whose states the window manager kept.
        if (watched != m_window || event->type() != QEvent::Show || event->spontaneous())
            return false;
        xcb_connection_t* connection = x11::connection();
        if (!connection)
            return false;
        m_native = xcb_window_t(m_window->winId());
        writeBeforeMapping(connection, m_native, states);
        if (!m_waitingForMap) {
            m_waitingForMap = true;
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_MAP_NOTIFY ||
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window != m_native)
            return false;
        m_waitingForMap = false;
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (xcb_connection_t* connection = x11::connection())
            askWindowManager(connection, m_native, states, {});
        return false;
    }

private:
    QWidget* m_window;
    xcb_window_t m_native = XCB_WINDOW_NONE;
    bool m_waitingForMap = false;
};

StateKeeper* keeperOf(const QWidget* window)
{
    return dynamic_cast<StateKeeper*>(
        window->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly));
}

} // namespace

void holdWindowManagerStates(QWidget* window, WindowManagerStates states)
{
    if (!window)
        return;
    StateKeeper* keeper = keeperOf(window);
    const WindowManagerStates before = keeper ? keeper->states : WindowManagerStates();
    if (!keeper)
        keeper = new StateKeeper(window);
    keeper->states = states;
    xcb_connection_t* connection = x11::connection();
    // A hidden window gets its states when it shows.
    if (!connection || !window->isVisible() || before == states)
        return;
    askWindowManager(connection, xcb_window_t(window->winId()), states & ~before, before & ~states);
}

} // namespace platform
