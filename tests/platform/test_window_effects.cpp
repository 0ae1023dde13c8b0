// The window effects on a platform that cannot set a window's opacity (the tests' offscreen one,
// like Wayland): the window still ends shown where it belongs and the flash still goes away, and
// Qt is never asked for the fade it would refuse on the terminal at every step.
#include "platform/desktop/window_effects.h"

#include "log_capture.h"
#include "stderr_capture.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

int flashOverlays()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->isVisible() && w->objectName() == QLatin1String(platform::kFlashOverlayName);
    return count;
}

} // namespace

class TestWindowEffects : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() != QLatin1String("xcb")); }

    void withoutOpacity_data()
    {
        QTest::addColumn<bool>("flash"); // false: a window grows out of a point
        QTest::newRow("grow and fade in") << false;
        QTest::newRow("flash") << true;
    }

    void withoutOpacity()
    {
        QFETCH(bool, flash);
        const testsupport::StderrCapture terminal;
        const testsupport::LogCapture log;
        QWidget window;
        if (flash) {
            platform::flashScreens({QGuiApplication::primaryScreen()}, 200ms);
            QCOMPARE(flashOverlays(), 1);
            QTRY_COMPARE(flashOverlays(), 0);
        } else {
            window.setGeometry(300, 200, 250, 250);
            platform::growAndFadeIn(&window, QRect(424, 324, 1, 1));
            QVERIFY(window.isVisible());
            // Every step has run once the animation is gone.
            QTRY_VERIFY(window.findChildren<QAbstractAnimation*>().isEmpty());
            QCOMPARE(window.geometry(), QRect(300, 200, 250, 250));
        }
        QCOMPARE(log.passedOn(), QString());
        QCOMPARE(terminal.text(), QByteArray());
    }
};

QTEST_MAIN(TestWindowEffects)
#include "test_window_effects.moc"
