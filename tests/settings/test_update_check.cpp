// The version check against a real loopback server: which replies offer the update, what the
// dialog says, what its buttons do, and that a failed check shows nothing and cleans up.

#include "settings/update_check.h"

#include "fake_desktop.h"
#include "loopback_server.h"

#include <QTest>

namespace {

const QString queryPath = QStringLiteral("/checkVersion.php?platform=OSX&softname=KELVARA");

using testsupport::LoopbackServer;

QByteArray httpReply(int status, const QByteArray& body)
{
    return "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\n\r\n" + body;
}

QString siteRoot()
{
    return QString::fromUtf8(kelvara::config::SiteRoot);
}

// Posts one check with these version fields and waits until the check has freed itself.
void runCheck(const VersionFields& version, LoopbackServer& server,
              int timeoutMs = internetSoftVersion::DefaultTimeoutMs)
{
    QPointer<internetSoftVersion> check = new internetSoftVersion(version);
    check->setTimeout(timeoutMs);
    check->redirectURL = siteRoot();
    check->Post(server.url(queryPath));
    // Posting returns at once; the outcome comes later from the event loop.
    QVERIFY(!check.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), 10000);
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void comparesVersions_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("bug");
        QTest::addColumn<int>("nonRelease");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("offered"); // the version the dialog names; empty: no dialog

        QTest::newRow("newer bug version") << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.4") << "1.2.4";
        QTest::newRow("same version") << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.3") << "";
        QTest::newRow("four parts, nothing appended") << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.3.1") << "1.2.3.1";
        QTest::newRow("two parts get one zero") << 1 << 2 << 3 << 0 << 200 << QByteArray("2.0") << "";
        QTest::newRow("three parts") << 1 << 2 << 3 << 0 << 200 << QByteArray("2.0.0") << "2.0.0";
        QTest::newRow("none") << 1 << 2 << 3 << 0 << 200 << QByteArray("none") << "";
        QTest::newRow("empty body") << 1 << 2 << 3 << 0 << 200 << QByteArray() << "";
        QTest::newRow("further fields ignored")
            << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.4/***/News of the day/***/9.9.9") << "1.2.4";
        QTest::newRow("not found") << 1 << 2 << 3 << 0 << 404 << QByteArray("9.9.9") << "";
        QTest::newRow("two-digit part makes own number longer")
            << 1 << 10 << 0 << 0 << 200 << QByteArray("1.10.1") << "";
        QTest::newRow("non-release build") << 1 << 2 << 3 << 4 << 200 << QByteArray("1.2.3") << "";
    }

    void comparesVersions()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, bug);
        QFETCH(int, nonRelease);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, offered);

        testsupport::ScopedFakeDesktop fake;
        fake->dialogAnswers.push_back(platform::DialogButton::Cancel);
        LoopbackServer server(LoopbackServer::Mode::Reply, httpReply(status, body));
        runCheck(VersionFields{major, minor, bug, nonRelease}, server);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(server.received.startsWith("POST /checkVersion.php?platform=OSX&softname=KELVARA HTTP/1.0\r\n"));
        QCOMPARE(fake->count(testsupport::Shown::Url), 0);
        if (offered.isEmpty()) {
            QVERIFY2(fake->shown.empty(), qPrintable(fake->log().join(u'\n')));
            return;
        }
        QCOMPARE(fake->shown.size(), size_t(1));
        QCOMPARE(fake->shown[0].kind, testsupport::Shown::Dialog);
        const platform::MessageDialog& dialog = fake->shown[0].dialog;
        QCOMPARE(dialog.message, "A new version is available (v." + offered + "). To download it, click on UPDATE");
        QCOMPARE(dialog.explanation, QStringLiteral("...or cancel by clicking 'Abort'"));
        QCOMPARE(dialog.icon, 1);
        QCOMPARE(dialog.actionCaption, QStringLiteral("Update"));
        QVERIFY(dialog.actionVisible);
        QCOMPARE(dialog.cancelCaption, QStringLiteral("Abort"));
        QVERIFY(dialog.cancelVisible);
        QVERIFY(!dialog.alternateVisible);
    }

    void dialogButtons_data()
    {
        QTest::addColumn<platform::DialogButton>("answer");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("Update opens the site") << platform::DialogButton::Action << QStringList{siteRoot()};
        QTest::newRow("Abort does nothing") << platform::DialogButton::Cancel << QStringList{};
    }

    void dialogButtons()
    {
        QFETCH(platform::DialogButton, answer);
        testsupport::ScopedFakeDesktop fake;
        fake->dialogAnswers.push_back(answer);
        LoopbackServer server(LoopbackServer::Mode::Reply, httpReply(200, "1.2.4"));
        runCheck(VersionFields{1, 2, 3, 0}, server);
        if (QTest::currentTestFailed())
            return;

        QStringList opened;
        for (const auto& item : fake->shown)
            if (item.kind == testsupport::Shown::Url)
                opened << item.text;
        QCOMPARE(fake->count(testsupport::Shown::Dialog), 1);
        QTEST(opened, "opened");
    }

    void failedCheckShowsNothing_data()
    {
        QTest::addColumn<LoopbackServer::Mode>("mode");
        QTest::newRow("closes without a reply") << LoopbackServer::Mode::CloseAtOnce;
        QTest::newRow("never answers") << LoopbackServer::Mode::Silent;
        QTest::newRow("endless body") << LoopbackServer::Mode::Endless;
    }

    void failedCheckShowsNothing()
    {
        QFETCH(LoopbackServer::Mode, mode);
        testsupport::ScopedFakeDesktop fake;
        LoopbackServer server(mode);
        // A short limit stands in for the half minute a silent server would take.
        runCheck(VersionFields{0, 0, 0, 0}, server, 300);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(fake->shown.empty(), qPrintable(fake->log().join(u'\n')));
    }

    void versionQueryAddress()
    {
        const QUrl url = internetSoftVersion::versionQueryAddress();
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.host(), QString::fromUtf8(kelvara::config::WebHost));
        QCOMPARE(url.port(80), kelvara::config::UpdatePort);
        QCOMPARE(url.path(), QStringLiteral("/checkVersion.php"));
        QCOMPARE(url.query(), QStringLiteral("platform=OSX&softname=KELVARA"));
        QVERIFY(platform::HTTPSocket::requestBytes(url).startsWith(
            "POST /checkVersion.php?platform=OSX&softname=KELVARA HTTP/1.0\r\n"));
    }

    // With the shipped configuration and no network the launch carries on and nothing shows.
    void defaultCheckStartsQuietly()
    {
        testsupport::ScopedFakeDesktop fake;
        QPointer<internetSoftVersion> check = internetSoftVersion::startCheck(siteRoot());
        QVERIFY(!check.isNull());
        QVERIFY(check->Yield);
        QCOMPARE(check->redirectURL, siteRoot());
        QCOMPARE(check->url(), internetSoftVersion::versionQueryAddress());
        QCOMPARE(check->parent(), QCoreApplication::instance());

        QTest::qWait(1000);
        QVERIFY2(fake->shown.empty(), qPrintable(fake->log().join(u'\n')));
        delete check.data(); // a lookup may still be pending; the application would free it at quit
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
