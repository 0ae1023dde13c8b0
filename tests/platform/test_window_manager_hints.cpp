// The states the program asks of the window manager for a window (every desktop, out of the
// taskbar and the pager), read back from what a real window manager (openbox, on an X display
// of the test's own) keeps for the window: asked for before the window first shows, while it
// shows, again each time it shows after a hide, since the window manager forgets a hidden
// window's states, and again when the window manager takes one away from a window on the screen
// (as mutter does when a dialog of the window's is activated). It runs a second time on the
// second screen of a display with two, where the window manager listens on that screen's root
// rather than the first one's.

#include "platform/desktop/window_manager_hints.h"
#include "platform/desktop/x11.h"
#include "x_display.h"
#include "x_window_manager.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <array>
#include <memory>

namespace {

using platform::WindowManagerState;
using platform::WindowManagerStates;

std::unique_ptr<QWidget> window(Qt::WindowFlags extra = {})
{
    auto w = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | extra);
    w->setGeometry(200, 150, 160, 120);
    return w;
}

bool showAndWait(QWidget& w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

constexpr WindowManagerStates kAll =
    WindowManagerState::OnAllDesktops | WindowManagerState::SkipTaskbar | WindowManagerState::SkipPager;

} // namespace

Q_DECLARE_METATYPE(WindowManagerStates)

class TestWindowManagerHints : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
        m_windowManager = std::make_unique<testsupport::OwnWindowManager>();
        if (!m_windowManager->running())
            QSKIP("openbox is not installed or could not start");
    }
    void cleanupTestCase() { m_windowManager.reset(); }

    void heldBeforeTheWindowShows_data()
    {
        QTest::addColumn<WindowManagerStates>("states");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << WindowManagerStates() << false << "";
        QTest::newRow("every desktop") << WindowManagerStates(WindowManagerState::OnAllDesktops) << false
                                       << "all desktops";
        QTest::newRow("out of the taskbar and the pager")
            << platform::kOutOfTaskbarAndPager << false << "SKIP_PAGER SKIP_TASKBAR";
        QTest::newRow("all of them, and Qt's own stay-on-top")
            << kAll << true << "ABOVE SKIP_PAGER SKIP_TASKBAR all desktops";
    }

    void heldBeforeTheWindowShows()
    {
        QFETCH(WindowManagerStates, states);
        QFETCH(bool, onTop);
        QFETCH(QString, expected);
        const auto w = window(onTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags());
        platform::holdWindowManagerStates(w.get(), states);
        QVERIFY(showAndWait(*w));
        QTRY_COMPARE(testsupport::keptStates(w.get()), expected);
    }

    void heldWhileTheWindowShows_data()
    {
        QTest::addColumn<WindowManagerStates>("before");
        QTest::addColumn<WindowManagerStates>("after");
        QTest::addColumn<QString>("expected");
        QTest::newRow("asked for once it shows")
            << WindowManagerStates() << kAll << "SKIP_PAGER SKIP_TASKBAR all desktops";
        QTest::newRow("some given up while it shows")
            << kAll << WindowManagerStates(WindowManagerState::SkipTaskbar) << "SKIP_TASKBAR";
    }

    void heldWhileTheWindowShows()
    {
        QFETCH(WindowManagerStates, before);
        QFETCH(WindowManagerStates, after);
        QFETCH(QString, expected);
        const auto w = window();
        platform::holdWindowManagerStates(w.get(), before);
        QVERIFY(showAndWait(*w));
        platform::holdWindowManagerStates(w.get(), after);
        QTRY_COMPARE(testsupport::keptStates(w.get()), expected);
        if (!after.testFlag(WindowManagerState::OnAllDesktops))
            QCOMPARE(testsupport::netWmDesktop(w.get()), std::optional<uint32_t>(0)); // the one looked at
    }

    void heldAgainAfterAHide_data()
    {
        QTest::addColumn<bool>("waitForWithdrawal");
        QTest::newRow("shown again later") << true;
        QTest::newRow("shown again at once") << false;
    }

    void heldAgainAfterAHide()
    {
        QFETCH(bool, waitForWithdrawal);
        const auto w = window();
        platform::holdWindowManagerStates(w.get(), kAll);
        QVERIFY(showAndWait(*w));
        QTRY_COMPARE(testsupport::keptStates(w.get()), QStringLiteral("SKIP_PAGER SKIP_TASKBAR all desktops"));
        w->hide();
        if (waitForWithdrawal)
            QTRY_COMPARE(testsupport::keptStates(w.get()), QString()); // the window manager let go of the window
        QVERIFY(showAndWait(*w));
        // Shown at once, the window may look done before the manager has let go of it and taken
        // it in again.
        QVERIFY(m_windowManager->settle());
        QTRY_COMPARE(testsupport::keptStates(w.get()), QStringLiteral("SKIP_PAGER SKIP_TASKBAR all desktops"));
    }

    // Another client asks the window manager to take a state away, which it does as it would
    // on its own accord.
    void heldAgainWhenTakenAway_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("state"); // for _NET_WM_STATE
        QTest::newRow("moved onto one desktop") << QByteArray("_NET_WM_DESKTOP") << QByteArray();
        QTest::newRow("back in the taskbar") << QByteArray("_NET_WM_STATE") << QByteArray("_NET_WM_STATE_SKIP_TASKBAR");
    }

    void heldAgainWhenTakenAway()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, state);
        const auto w = window();
        platform::holdWindowManagerStates(w.get(), kAll);
        QVERIFY(showAndWait(*w));
        const QString held = QStringLiteral("SKIP_PAGER SKIP_TASKBAR all desktops");
        QTRY_COMPARE(testsupport::keptStates(w.get()), held);

        namespace x11 = platform::x11;
        xcb_connection_t* connection = x11::connection();
        const auto native = xcb_window_t(w->winId());
        const std::array<uint32_t, 5> data =
            state.isEmpty() ? std::array<uint32_t, 5>{0, 2, 0, 0, 0} // desktop 0, from a pager
                            : std::array<uint32_t, 5>{0, x11::atom(connection, state), 0, 2, 0}; // remove
        x11::sendToWindowManager(connection, x11::rootOf(connection, native), native, message, data);
        xcb_flush(connection);
        QVERIFY(m_windowManager->settle());
        QTRY_COMPARE(testsupport::keptStates(w.get()), held);
    }

private:
    std::unique_ptr<testsupport::OwnWindowManager> m_windowManager;
};

int main(int argc, char** argv)
{
    // With KELVARA_TEST_SECOND_SCREEN the windows and the window manager are on the second
    // screen of two, while the first stays bare.
    const testsupport::OwnXDisplay display = qEnvironmentVariableIsSet("KELVARA_TEST_SECOND_SCREEN")
                                                 ? testsupport::OwnXDisplay({QSize(640, 480), QSize(1024, 768)}, 1)
                                                 : testsupport::OwnXDisplay(QSize(1024, 768));
    QApplication app(argc, argv);
    TestWindowManagerHints test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_manager_hints.moc"
