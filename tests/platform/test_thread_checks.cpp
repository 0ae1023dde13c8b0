// The thread-checked build still sees a race in the project's own code: one between a worker and
// the GUI thread's event loop, alone and after a child process was started, is reported under the
// options and suppressions the tests run with. A suppression or option that hid races passing
// through Qt's frames, or a child start that blinded the checks, would let the race through. Other
// builds have nothing to check here.

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <thread>

#if defined(__SANITIZE_THREAD__)
#define KELVARA_TEST_THREAD_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVARA_TEST_THREAD_CHECKS 1
#endif
#endif

namespace {

constexpr const char* kChild = "KELVARA_TEST_RACE_CHILD";

// Where the deliberate race writes; its name marks the report as this one.
[[gnu::noinline]] void raceCanaryWrite(int* at, int value)
{
    *at = value;
}

// The child's part: a worker and the GUI thread's event loop write the same plain variable with
// nothing ordering them.
void raceOnTheEventLoop(bool startChildFirst)
{
    if (startChildFirst) {
        QProcess child;
        child.start(QStringLiteral("true"), {});
        child.waitForFinished(60000);
    }
    int shared = 0;
    std::thread worker([&shared] { raceCanaryWrite(&shared, 1); });
    QTimer::singleShot(0, [&shared] {
        raceCanaryWrite(&shared, 2);
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    worker.join();
}

} // namespace

class TestThreadChecks : public QObject {
    Q_OBJECT

private slots:
    void raceIsReported_data()
    {
        QTest::addColumn<bool>("startChildFirst");
        QTest::newRow("alone") << false;
        QTest::newRow("after a child process was started") << true;
    }

    void raceIsReported()
    {
        QFETCH(bool, startChildFirst);
        if (qEnvironmentVariableIsSet(kChild)) {
            raceOnTheEventLoop(startChildFirst);
            return;
        }
#ifndef KELVARA_TEST_THREAD_CHECKS
        QSKIP("not a thread-checked build");
#endif
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("raceIsReported:") + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(output.contains(QStringLiteral("WARNING: ThreadSanitizer: data race")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("raceCanaryWrite")), qPrintable(output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0, qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestThreadChecks)
#include "test_thread_checks.moc"
