// The hand-over of a worker thread's steps to the GUI thread: each step runs there, in order, and
// sees what the worker wrote before handing it over, as the worker sees what the step wrote; and a
// close, made before the step is handed over or taken, from inside it, or by a step that then ends the hand-over
// altogether, lets the waiting worker go and runs nothing more. Under the thread checks the first
// case fails if any hand-over is one they cannot follow.

#include "engine/gui_handoff.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class TestGuiHandoff : public QObject {
    Q_OBJECT

private slots:
    void stepsRunOnTheGuiThreadInOrder()
    {
        // Plain variables on purpose: only the hand-over orders the two threads' uses of them.
        constexpr int kSteps = 300;
        GuiHandoff handoff;
        int fromWorker = -1;
        int fromGui = -1;
        std::vector<int> seenOnGui;
        std::vector<int> seenByWorker;
        std::vector<bool> results;
        int offGuiThread = 0;
        bool over = false;
        std::thread worker([&] {
            for (int i = 0; i < kSteps; ++i) {
                fromWorker = i;
                results.push_back(handoff.run([&] {
                    if (QThread::currentThread() != QCoreApplication::instance()->thread())
                        ++offGuiThread;
                    seenOnGui.push_back(fromWorker);
                    fromGui = 1000 + fromWorker;
                }));
                seenByWorker.push_back(fromGui);
            }
            handoff.run([&] { over = true; });
        });
        // A busy GUI thread, never waiting for events: it takes a knock without the wake-up the
        // thread checks see, so only the hand-over's own locking orders the data.
        while (!over)
            QCoreApplication::processEvents();
        worker.join();

        QCOMPARE(offGuiThread, 0);
        QCOMPARE(int(seenOnGui.size()), kSteps);
        for (int i = 0; i < kSteps; ++i) {
            QCOMPARE(seenOnGui[i], i);
            QCOMPARE(seenByWorker[i], 1000 + i);
        }
        QCOMPARE(results, std::vector<bool>(kSteps, true));
        QVERIFY(!handoff.isClosed());
    }

    void closing_data()
    {
        QTest::addColumn<int>("closeAt");
        QTest::addColumn<bool>("firstStepRuns");
        QTest::newRow("before the worker hands the step over") << int(CloseBeforeHanded) << false;
        QTest::newRow("handed over, before the GUI thread takes it") << int(CloseBefore) << false;
        QTest::newRow("inside the step") << int(CloseInside) << true;
        QTest::newRow("inside the step, which then ends the hand-over") << int(CloseAndEnd) << true;
    }

    void closing()
    {
        QFETCH(int, closeAt);
        QFETCH(bool, firstStepRuns);
        auto handoff = std::make_unique<GuiHandoff>();
        bool firstBegan = false;
        bool firstEnded = false;
        bool secondRan = false;
        std::vector<bool> results;
        std::thread worker;
        std::atomic<bool> handed = false;
        QObject::connect(
            handoff.get(), &GuiHandoff::knocked, handoff.get(), [&] { handed = true; }, Qt::DirectConnection);
        if (closeAt == CloseBeforeHanded)
            handoff->close();
        auto first = [&] {
            firstBegan = true;
            handoff->close();
            if (closeAt == CloseAndEnd) {
                // As an owner stopping its worker before it goes.
                worker.join();
                handoff.reset();
            }
            firstEnded = true;
        };
        worker = std::thread([&] {
            results.push_back(handoff->run(first));
            results.push_back(handoff->run([&] { secondRan = true; }));
        });
        if (closeAt == CloseBeforeHanded) {
            worker.join();
            QCoreApplication::processEvents();
        } else if (closeAt == CloseBefore) {
            while (!handed)
                std::this_thread::yield();
            handoff->close();
            worker.join();
            QCoreApplication::processEvents(); // a knock already sent must find nothing to run
        } else {
            while (!firstEnded)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (worker.joinable())
                worker.join();
            QCoreApplication::processEvents();
        }

        QCOMPARE(firstBegan, firstStepRuns);
        QCOMPARE(firstEnded, firstStepRuns);
        QVERIFY(!secondRan);
        QCOMPARE(results, (std::vector<bool>{false, false}));
        if (handoff)
            QVERIFY(handoff->isClosed());
    }

private:
    enum CloseAt { CloseBeforeHanded, CloseBefore, CloseInside, CloseAndEnd };
};

QTEST_GUILESS_MAIN(TestGuiHandoff)
#include "test_gui_handoff.moc"
