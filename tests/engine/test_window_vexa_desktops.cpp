// A print window lies on every virtual desktop and has no taskbar or pager entry of its own (the
// main window stands for the program there), and keeps both after it was hidden and shown again.
// Read back from the X server of the test's own, as a window manager (openbox) keeps them; where
// openbox is missing, as the window asked for them, with the hide's withdrawal done by hand.

#include "common/state/state.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "x_display.h"
#include "x_window_manager.h"

#include <QApplication>
#include <QTest>

#include <memory>

class TestWindowVexaDesktops : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
        m_windowManager = std::make_unique<testsupport::OwnWindowManager>();
    }
    void cleanupTestCase() { m_windowManager.reset(); }

    void onEveryDesktopOutOfTheTaskbar_data()
    {
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("file print") << false << false;
        QTest::newRow("clipboard print") << true << false;
        QTest::newRow("file print hidden and shown again") << false << true;
    }

    void onEveryDesktopOutOfTheTaskbar()
    {
        QFETCH(bool, clipboard);
        QFETCH(bool, shownAgain);
        testsupport::ScopedFakeDesktop desktop;
        resetModuleState();
        globalsData::gCurrentProcess = 0; // the engine stays waiting: only the window is looked at
        const platform::Picture picture = platform::Picture::filled(40, 40, Qt::red);
        WindowVexa window(clipboard ? platform::FolderItem() : platform::FolderItem(QStringLiteral("/nowhere.jpg")),
                          clipboard ? picture : platform::Picture());
        const QString expected = QStringLiteral("SKIP_PAGER SKIP_TASKBAR all desktops");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(testsupport::keptStates(&window), expected);
        if (shownAgain) {
            window.hide();
            if (m_windowManager->running())
                QTRY_COMPARE(testsupport::keptStates(&window), QString()); // it let go of the window
            else
                testsupport::dropNetWmStates(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_COMPARE(testsupport::keptStates(&window), expected);
        }
        resetModuleState();
    }

private:
    std::unique_ptr<testsupport::OwnWindowManager> m_windowManager;
};

int main(int argc, char** argv)
{
    // A display of our own, so the window's X properties can be read back.
    const testsupport::OwnXDisplay display;
    QApplication app(argc, argv);
    TestWindowVexaDesktops test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_vexa_desktops.moc"
