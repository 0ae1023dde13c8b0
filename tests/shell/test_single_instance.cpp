/*
 * Checks the local-socket link between launches: a listening SingleInstance emits
 * documentsReceived once for each complete message, and a later one's forwardToRunning sends its
 * paths and reports whether anything was listening. The rows show the message format: paths come
 * one per line and a blank line ends the message. A message may arrive in pieces, and blank lines
 * inside it are skipped. A message that never ends or is too long emits nothing, and after any of
 * these the listener still takes the next launch.
 */
#include "app_fixture.h"

#include "shell/single_instance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

// What a later launch (or anything else on the user's local socket) may send the running
// program: only a complete message hands over paths, and nothing sent makes it fail.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }

    void secondLaunchHandsOverItsDocuments()
    {
        SingleInstance running;
        running.listen();
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        SingleInstance later;
        QVERIFY(later.forwardToRunning({"/tmp/a.jpg", "/tmp/b é.png"}));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toStringList(), (QStringList{"/tmp/a.jpg", "/tmp/b é.png"}));
    }

    void nothingRunning()
    {
        SingleInstance alone;
        QVERIFY(!alone.forwardToRunning({"/tmp/a.jpg"}));
    }

    void oddMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QStringList>("paths");
        // A message with no paths still counts as one message, with an empty list.
        QTest::newRow("no documents") << QList<QByteArray>{"\n\n"} << 1 << QStringList{};
        QTest::newRow("in pieces") << QList<QByteArray>{"/tmp/a", ".jpg\n", "\n"} << 1 << QStringList{"/tmp/a.jpg"};
        QTest::newRow("blank lines skipped") << QList<QByteArray>{"\n\n/x\n\n\n/y\n\n"} << 1 << QStringList{"/x", "/y"};
        QTest::newRow("not UTF-8") << QList<QByteArray>{"/tmp/\xff\xfe.jpg\n\n"} << 1
                                   << QStringList{QString::fromUtf8("/tmp/\xff\xfe.jpg")};
        QTest::newRow("never ends") << QList<QByteArray>{"/tmp/a.jpg\n"} << 0 << QStringList{};
        // 3 << 20 is 3,145,728 bytes before the end mark; such a message is dropped without a
        // signal.
        QTest::newRow("too long") << QList<QByteArray>{QByteArray(3 << 20, 'a'), "\n\n"} << 0 << QStringList{};
    }
    void oddMessages()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, messages);
        QFETCH(QStringList, paths);
        SingleInstance running;
        running.listen();
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QLocalSocket sender;
        sender.connectToServer(running.serverName());
        QVERIFY(sender.waitForConnected(2000));
        for (const QByteArray& chunk : chunks) {
            sender.write(chunk);
            sender.flush();
            // The pause between chunks lets each piece arrive as its own read, so split messages
            // are really tested.
            QTest::qWait(20);
        }
        // A final wait gives the listener time to handle everything before the count is checked.
        QTest::qWait(100);
        QCOMPARE(received.count(), messages);
        if (messages)
            QCOMPARE(received.first().first().toStringList(), paths);
        sender.abort();
        // The program still answers the next launch.
        SingleInstance later;
        QVERIFY(later.forwardToRunning({"/tmp/next.jpg"}));
        // messages + 1 shows that the odd sender neither broke the listener nor blocked the next
        // message.
        QTRY_COMPARE(received.count(), messages + 1);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
