/*
 * Checks the single frameless main window: its fixed size, title, mask-cut shape, child geometry,
 * timer settings and drop acceptance. Dragging is simulated with synthetic mouse events. Each
 * release must write the window's bounds into `globals::gwindPos` as "x,y,w,h". The progress
 * animation is stepped by calling `Timer1_Action` directly against the pictures in `gVexaZone`.
 * `cleanup` resets the shell after each test.
 */
#include "app_fixture.h"
#include "fake_desktop.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "shell/main_window.h"

#include <QMouseEvent>
#include <QTest>

namespace {
// Maps the local point to a global one for the event. A move carries no triggering button, while a
// press or release carries the left one; `buttons` gives the buttons held.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPointF global = w->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }
    void cleanup() { shelltest::resetShell(); }

    void layoutAndShape()
    {
        Window1& w = Window1::instance();
        QCOMPARE(w.size(), QSize(256, 256));
        QCOMPARE(w.windowTitle(), QStringLiteral("kelvara"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!w.isVisible());
        QVERIFY(w.hasShape());
        QCOMPARE(w.Canvas1->geometry(), QRect(143, 155, 74, 62));
        // A y of -21 puts most of each button above the window's top edge.
        QCOMPARE(w.ButtClose->geometry(), QRect(145, -21, 24, 24));
        QCOMPARE(w.buttMenu->geometry(), QRect(117, -21, 24, 24));
        QCOMPARE(w.Timer1.mode(), 0);
        QCOMPARE(w.Timer1.period(), 50);
        QCOMPARE(w.ThreadInspector.mode(), 2);
        QCOMPARE(w.ThreadInspector.period(), 1000);
        QVERIFY(w.acceptDrops());
        // The icon's mask cuts the corners away and keeps the middle.
        const QImage shape = w.shapeImage();
        // A corner must be fully transparent and the centre fully opaque.
        QCOMPARE(qAlpha(shape.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shape.pixel(128, 128)), 255);
    }

    void dragFollowsThePointerAndEveryReleaseRecordsTheBounds_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("windPos");
        QTest::newRow("click without drag")
            << QPoint(300, 200) << QPoint(50, 60) << QPoint(50, 60) << "300,200,256,256";
        QTest::newRow("drag right and down")
            << QPoint(300, 200) << QPoint(50, 60) << QPoint(162, 70) << "412,210,256,256";
        QTest::newRow("partly off screen") << QPoint(10, 10) << QPoint(100, 100) << QPoint(50, 102) << "-40,12,256,256";
    }
    void dragFollowsThePointerAndEveryReleaseRecordsTheBounds()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, grab);
        QFETCH(QPoint, to);
        QFETCH(QString, windPos);
        Window1& w = Window1::instance();
        w.move(start);
        // Cleared so the comparison sees only what this release writes, even for a click without a
        // drag.
        globals::gwindPos.clear();
        sendMouse(&w, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        // The press records where inside the window it was grabbed.
        QCOMPARE(w.gDecalX, grab.x());
        QCOMPARE(w.gDecalY, grab.y());
        if (to != grab)
            sendMouse(&w, QEvent::MouseMove, to, Qt::LeftButton);
        // Releases at the same screen point as the last move. In the right-and-down row the window
        // moved by (112,10) to (412,210), so the local release point is (50,60), the grab point
        // again. In the off-screen row the move of (-50,2) gives a negative x of -40.
        sendMouse(&w, QEvent::MouseButtonRelease, to - (w.pos() - start), Qt::NoButton);
        QCOMPARE(globals::gwindPos, windPos);
    }

    void progressAnimationCyclesAndStops()
    {
        Window1& w = Window1::instance();
        // Index 0 holds the idle picture and indexes 1 to 8 the animation frames.
        globalsData::gVexaZone = {resources::vexaZonemessage(), resources::vexaZone00(), resources::vexaZone01(),
                                  resources::vexaZone02(),      resources::vexaZone03(), resources::vexaZone04(),
                                  resources::vexaZone05(),      resources::vexaZone06(), resources::vexaZone07()};
        for (const auto& p : globalsData::gVexaZone)
            QVERIFY(!p.isNull());
        // Marks one engine as active; the animation runs while this is above zero.
        globalsData::gTotalProcess = 1;
        globalsData::startWaitOnMainWindow(true);
        // Starting switches the timer from mode 0, as set in `layoutAndShape`, to mode 2.
        QCOMPARE(w.Timer1.mode(), 2);
        QList<int> frames;
        for (int i = 0; i < 10; ++i) {
            w.Timer1_Action();
            frames << globalsData::gVexaZoneAnimation;
            QCOMPARE(w.Canvas1->shown().cacheKey(),
                     globalsData::gVexaZone[size_t(globalsData::gVexaZoneAnimation)].image.cacheKey());
        }
        // The cycle runs 1 to 8 and wraps to 1, never showing the idle picture while an engine is
        // active.
        QCOMPARE(frames, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
        // A second engine starting does not restart the cycle.
        globalsData::startWaitOnMainWindow(true);
        w.Timer1_Action();
        QCOMPARE(globalsData::gVexaZoneAnimation, 3);
        // The first tick with no active engine stops the animation on the idle picture.
        globalsData::gTotalProcess = 0;
        // With no active engine the tick stops the timer and shows frame 0.
        w.Timer1_Action();
        QCOMPARE(w.Timer1.mode(), 0);
        QCOMPARE(globalsData::gVexaZoneAnimation, 0);
        QCOMPARE(w.Canvas1->shown().cacheKey(), globalsData::gVexaZone[0].image.cacheKey());
        // The next start shows frame 1 first.
        globalsData::gTotalProcess = 1;
        globalsData::startWaitOnMainWindow(true);
        // After a stop, the cycle restarts at frame 1.
        w.Timer1_Action();
        QCOMPARE(globalsData::gVexaZoneAnimation, 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
