/*
 * Checks platform::Timer's three modes by counting its action signal with a spy: single mode fires
 * once and then reports the off mode, multiple mode keeps firing until switched off, and off mode
 * fires nothing even with a period set.
 */
#include "platform/desktop/timer.h"

#include <QSignalSpy>
#include <QTest>

class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void singleFiresOnceAndTurnsOff()
    {
        platform::Timer t;
        QSignalSpy spy(&t, &platform::Timer::action);
        t.setPeriod(10);
        t.setMode(platform::Timer::ModeSingle);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(t.mode(), int(platform::Timer::ModeOff));
        // Five more periods pass with no further firing after the single one.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 1);
    }

    void multipleRepeatsUntilSwitchedOff()
    {
        platform::Timer t;
        QSignalSpy spy(&t, &platform::Timer::action);
        t.setPeriod(5);
        t.setMode(platform::Timer::ModeMultiple);
        QTRY_VERIFY(spy.count() >= 3);
        t.setMode(platform::Timer::ModeOff);
        const int seen = int(spy.count());
        QTest::qWait(40);
        QCOMPARE(spy.count(), seen);
        QVERIFY(!t.isRunning());
    }

    void offNeverFires()
    {
        platform::Timer t;
        QSignalSpy spy(&t, &platform::Timer::action);
        t.setPeriod(1);
        // Thirty periods pass with no mode set, and the count stays at zero.
        QTest::qWait(30);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_MAIN(TestTimer)
#include "test_timer.moc"
