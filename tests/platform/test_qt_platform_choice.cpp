// Which Qt platform Kelvara asks for, from its environment and command line: XWayland on a
// Wayland desktop that has an X display, and the user's or Qt's own choice everywhere else.

#include "platform/desktop/qt_platform_choice.h"

#include <QTest>

class TestQtPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    // Each row sets the four environment variables and states whether a platform option was on the
    // command line. An empty value means the variable carries nothing.
    void choice_data()
    {
        QTest::addColumn<QByteArray>("qpaPlatform");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("platformOption");
        // An empty chosen value expects no choice at all, leaving the platform to Qt.
        QTest::addColumn<QByteArray>("chosen"); // empty: Qt's own choice
        const auto row = [](const char* name, const char* qpaPlatform, const char* sessionType,
                            const char* waylandDisplay, const char* display, bool platformOption, const char* chosen) {
            QTest::newRow(name) << QByteArray(qpaPlatform) << QByteArray(sessionType) << QByteArray(waylandDisplay)
                                << QByteArray(display) << platformOption << QByteArray(chosen);
        };
        // QT_QPA_PLATFORM, XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY, -platform: the choice
        row("Wayland desktop with XWayland", "", "wayland", "wayland-0", ":0", false, "xcb;wayland");
        // A Wayland session type alone is enough, as long as DISPLAY names an X display.
        row("Wayland session type alone", "", "wayland", "", ":1", false, "xcb;wayland");
        row("Wayland display without a session type", "", "", "wayland-1", ":0", false, "xcb;wayland");
        // Without DISPLAY there is no X server to fall back to, so nothing is chosen.
        row("Wayland desktop without any X display", "", "wayland", "wayland-0", "", false, "");
        // A platform set by QT_QPA_PLATFORM or by -platform is always left to Qt, even on a
        // Wayland desktop with XWayland.
        row("user chose Wayland", "wayland", "wayland", "wayland-0", ":0", false, "");
        row("user chose offscreen", "offscreen", "wayland", "wayland-0", ":0", false, "");
        row("-platform on the command line", "", "wayland", "wayland-0", ":0", true, "");
        row("X11 session", "", "x11", "", ":0", false, "");
        row("text console", "", "tty", "", "", false, "");
    }
    void choice()
    {
        QFETCH(QByteArray, qpaPlatform);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, display);
        QFETCH(bool, platformOption);
        QFETCH(QByteArray, chosen);
        const platform::QtPlatformEnvironment environment{qpaPlatform, sessionType, waylandDisplay, display,
                                                          platformOption};
        // An empty optional becomes an empty byte array here, so it matches rows that expect Qt's
        // own choice.
        QCOMPARE(platform::chooseQtPlatform(environment).value_or(QByteArray()), chosen);
    }

    void platformOptionFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("platformOption");
        // Only the options "-platform" and "--platform" count; a file named "platform" does not.
        QTest::newRow("photos only") << QStringList{"kelvara", "photo.jpg"} << false;
        QTest::newRow("-platform") << QStringList{"kelvara", "-platform", "wayland"} << true;
        QTest::newRow("--platform") << QStringList{"kelvara", "--platform", "xcb", "photo.jpg"} << true;
        QTest::newRow("a photo named platform") << QStringList{"kelvara", "platform"} << false;
    }
    void platformOptionFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, platformOption);
        // The byte arrays must outlive argv, which points into their data. data() is called on
        // non-const arrays to get the char* that argv needs.
        std::vector<QByteArray> storage;
        for (const QString& a : arguments)
            storage.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : storage)
            argv.push_back(a.data());
        // The argument count comes from argv's size, as it would for main.
        QCOMPARE(platform::currentQtPlatformEnvironment(int(argv.size()), argv.data()).platformOption, platformOption);
    }
};

QTEST_GUILESS_MAIN(TestQtPlatformChoice)
#include "test_qt_platform_choice.moc"
