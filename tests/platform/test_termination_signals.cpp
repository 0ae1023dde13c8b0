// SIGTERM and SIGHUP reach the program as a Qt signal on the event loop (never inside the Unix
// handler), and the handlers that were there before come back afterwards.

#include "platform/desktop/termination_signals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {
// Counts runs of the handler that was there before; volatile sig_atomic_t lets a Unix handler
// write it.
volatile std::sig_atomic_t g_previousHandlerRuns = 0;
// Stands for the program's earlier handler: it only counts, so the test can tell whether it ran.
void previousHandler(int)
{
    g_previousHandlerRuns = g_previousHandlerRuns + 1;
}
} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    // Rows shared by both tests, one per signal number raised.
    void signals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void deliveredOnTheEventLoop_data() { signals_data(); }
    void deliveredOnTheEventLoop()
    {
        QFETCH(int, signalNumber);
        platform::TerminationSignals termination;
        QVERIFY(termination.isActive());
        QSignalSpy received(&termination, &platform::TerminationSignals::received);
        QCOMPARE(std::raise(signalNumber), 0);
        QCOMPARE(received.count(), 0); // not from inside the handler
        // QTRY_COMPARE runs the event loop until the Qt signal arrives or the wait times out.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.front().front().toInt(), signalNumber);
    }

    void previousHandlersComeBack_data() { signals_data(); }
    void previousHandlersComeBack()
    {
        QFETCH(int, signalNumber);
        // Installed first, so TerminationSignals finds this as the handler before it.
        struct sigaction mine {
        }, before{};
        mine.sa_handler = previousHandler;
        sigemptyset(&mine.sa_mask);
        QCOMPARE(::sigaction(signalNumber, &mine, &before), 0);
        // Reset after installing, so that no earlier run is counted.
        g_previousHandlerRuns = 0;
        {
            platform::TerminationSignals termination;
            QSignalSpy received(&termination, &platform::TerminationSignals::received);
            std::raise(signalNumber);
            QTRY_COMPARE(received.count(), 1);
            // While TerminationSignals lives, the earlier handler does not run.
            QCOMPARE(int(g_previousHandlerRuns), 0);
        }
        // Once the object is gone, this raise reaches the earlier handler again, exactly once.
        std::raise(signalNumber);
        QCOMPARE(int(g_previousHandlerRuns), 1);
        ::sigaction(signalNumber, &before, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "test_termination_signals.moc"
