// The settings' log lines: a preference file not read or not written and an update check without
// result each leave a debug line with the reason in "kelvara.settings" once a developer turns the
// lines on, and nothing at all under the default rules.

#include "settings/preferences.h"
#include "settings/update_check.h"

#include "common/state/state.h"
#include "fake_desktop.h"
#include "helper_settings.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::LogCapture;
using testsupport::LoopbackServer;

class TestLogging : public QObject {
    Q_OBJECT

private:
    settingstest::PrivateConfig m_private;
    // This binds to m_private's string; m_private is declared first and lives as long as the test
    // object.
    const QString& m_config = m_private.path();

    QString prefPath() const { return QDir(m_config).filePath(globals::g_prefname); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_private.isValid());
        // Set once for all tests; prefPath() joins this name to the private config folder.
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
    }

    void preferenceFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: a folder where the file belongs
        QTest::addColumn<bool>("write");         // false: read
        QTest::addColumn<QString>("line");       // empty: nothing logged

        QTest::newRow("read") << QByteArray("<root><BlurEffect>no</BlurEffect></root>") << false << "";
        QTest::newRow("written") << QByteArray("<root/>") << true << "";
        QTest::newRow("not well-formed") << QByteArray("<root><BlurEffect>no</root>") << false
                                         << "preference file not read: %1: Opening and ending tag mismatch. (line 1";
        QTest::newRow("empty setting") << QByteArray("<root><BlurEffect/><FlashEffect>no</FlashEffect></root>") << false
                                       << "preference file read in part: %1: BlurEffect is empty; the rest is not read";
        QTest::newRow("folder read") << QByteArray() << false
                                     << "preference file not read: %1: a folder, not a regular file";
        QTest::newRow("folder written") << QByteArray() << true
                                        << "preference file not written: %1: a folder, not a regular file";
    }

    void preferenceFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, write);
        QFETCH(QString, line);
        // The same run is made twice, so each time it rebuilds the config folder from scratch: a
        // folder where the file belongs when content is null, otherwise a file holding the given
        // bytes.
        const auto run = [&] {
            QDir(m_config).removeRecursively();
            QVERIFY(QDir().mkpath(m_config));
            if (content.isNull()) {
                QVERIFY(QDir().mkpath(prefPath()));
            } else {
                QFile file(prefPath());
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
            }
            // The fake desktop is in place only for the run, so any message the preferences code
            // shows is taken by it rather than by a real dialog.
            testsupport::ScopedFakeDesktop desktop;
            if (write)
                preferences::CreatePref();
            else
                preferences::ReadPref();
        };

        // The run first goes under the default logging rules, where nothing may be printed, and
        // only then with every debug line captured.
        QCOMPARE(testsupport::loggedByDefault(run), QString());
        LogCapture log(testsupport::kAllDebugLines);
        run();
        if (line.isEmpty())
            QCOMPARE(log.text(), QString());
        else
            QVERIFY2(log.has("kelvara.settings", QtDebugMsg, {line.arg(prefPath())}), qPrintable(log.text()));
    }

    void updateCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("line"); // empty: the update is offered, nothing logged

        using Mode = LoopbackServer::Mode;
        QTest::newRow("newer") << int(Mode::Reply) << QByteArray("HTTP/1.0 200 OK\r\n\r\n1.2.4") << "";
        // The same version is not newer; the line gives the running version 1, 2, 3, 0 as 1230.
        QTest::newRow("same") << int(Mode::Reply) << QByteArray("HTTP/1.0 200 OK\r\n\r\n1.2.3")
                              << "update check: no newer version: %1 offers \"1.2.3\", this is 1230";
        // A 404 gives no result whatever body follows it, even a higher version.
        QTest::newRow("not found") << int(Mode::Reply) << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n9.9.9")
                                   << "update check without result: %1: HTTP status 404";
        QTest::newRow("refused") << int(Mode::Refused) << QByteArray()
                                 << "update check without result: %1: Connection refused";
    }

    void updateCheck()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, reply);
        QFETCH(QString, line);
        QString url;
        const auto check = [&] {
            // Each call makes a new server, so url, captured by reference, belongs to the latest
            // check when the expected line is built.
            LoopbackServer server(LoopbackServer::Mode(mode), reply);
            url = server.url(QStringLiteral("/checkVersion.php")).toString();
            testsupport::ScopedFakeDesktop desktop;
            // If the update offer is shown, this Cancel answers it, so the check never waits on a
            // dialog.
            desktop->dialogAnswers.push_back(platform::DialogButton::Cancel);
            // QPointer becomes null once the object is deleted, and the wait below needs that to
            // happen within ten seconds.
            QPointer<internetSoftVersion> running = new internetSoftVersion(VersionFields{1, 2, 3, 0});
            running->Post(QUrl(url));
            QVERIFY(QTest::qWaitFor([&] { return running.isNull(); }, 10000));
            // Exactly one dialog when an update is offered, and none when a line is logged
            // instead.
            QCOMPARE(desktop->count(testsupport::Shown::Dialog), line.isEmpty() ? 1 : 0);
        };

        QCOMPARE(testsupport::loggedByDefault(check), QString());
        LogCapture log(testsupport::kAllDebugLines);
        check();
        if (line.isEmpty())
            QCOMPARE(log.text(), QString());
        else
            QVERIFY2(log.has("kelvara.settings", QtDebugMsg, {line.arg(url)}), qPrintable(log.text()));
    }
};

QTEST_MAIN(TestLogging)
#include "test_logging.moc"
