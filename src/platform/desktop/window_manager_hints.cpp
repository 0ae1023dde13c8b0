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

// Which of the states the window's properties show now: the skip states in its state list, every
// desktop as the desktop "all" (which the window managers write, where openbox does not list the
// sticky state).
WindowManagerStates statesShown(xcb_connection_t* connection, xcb_window_t window)
{
    WindowManagerStates shown;
    const QList<xcb_atom_t> atoms = x11::atomsOf(connection, window, x11::atom(connection, "_NET_WM_STATE"));
    for (const auto& [state, name] : kStateAtoms) {
        if (state != WindowManagerState::OnAllDesktops && atoms.contains(x11::atom(connection, name)))
            shown |= state;
    }
    if (x11::cardinalOf(connection, window, x11::atom(connection, "_NET_WM_DESKTOP")) == kAllDesktops)
        shown |= WindowManagerState::OnAllDesktops;
    return shown;
}

// Lives on the window and keeps its states while it shows.
// - A window manager removes a window's states when it is withdrawn (hidden), so the first ones
//   would not outlive the first hide: they are asked for again each time the window shows,
//   written before the window is mapped, so that it appears where and as it should, and asked
//   for once more when the window manager has mapped it: one still busy letting go of the window
//   hidden a moment before erases what was written.
// - A window manager may also take a state away from a window on the screen: mutter moves a
//   window onto the workspace in view, off all the others, whenever a window transient for it
//   is activated, and Qt activates every modal box it shows (a message box names the window it
//   belongs to as its transient parent). So the keeper watches the window's properties and asks
//   again for a held state the window had and lost. Only a loss is answered: a window manager
//   that never grants a state is not asked over and over.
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
        if (!m_watching) {
            m_stateProperty = x11::atom(connection, "_NET_WM_STATE");
            m_desktopProperty = x11::atom(connection, "_NET_WM_DESKTOP");
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_watching = true;
        }
        m_native = xcb_window_t(m_window->winId());
        writeBeforeMapping(connection, m_native, states);
        m_shown = states;
        m_waitingForMap = true;
        return false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY:
            if (m_waitingForMap && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_native) {
                m_waitingForMap = false;
                if (xcb_connection_t* connection = x11::connection())
                    askWindowManager(connection, m_native, states, {});
            }
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->window == m_native && (change->atom == m_stateProperty || change->atom == m_desktopProperty))
                askAgainForLost();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void askAgainForLost()
    {
        xcb_connection_t* connection = x11::connection();
        if (!connection)
            return;
        const WindowManagerStates shown = statesShown(connection, m_native);
        const WindowManagerStates lost = states & m_shown & ~shown;
        m_shown = shown;
        // Until the window is mapped what the properties say is the program's own writing, or a
        // window manager letting go of it: the states are asked for once it is mapped. A hidden
        // window's states go with it.
        if (lost && !m_waitingForMap && m_window->isVisible())
            askWindowManager(connection, m_native, lost, {});
    }

    QWidget* m_window;
    xcb_window_t m_native = XCB_WINDOW_NONE;
    xcb_atom_t m_stateProperty = XCB_ATOM_NONE;
    xcb_atom_t m_desktopProperty = XCB_ATOM_NONE;
    WindowManagerStates m_shown; // the held states the window's properties showed last
    bool m_watching = false;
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
