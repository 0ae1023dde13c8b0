// The version check against a real loopback server: which replies offer the update, what the
// dialog says, what its buttons do, and that a failed check shows nothing and cleans up.

#include "settings/update_check.h"

#include "fake_desktop.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

const QString queryPath = QStringLiteral("/checkVersion.php?platform=OSX&softname=KELVARA");

// A loopback server that reads the request up to its empty line and then acts as told.
class UpdateServer : public QObject {
public:
    enum class Mode { Reply, CloseAtOnce, Silent, Endless };

    UpdateServer(Mode mode, QByteArray reply = {}) : m_mode(mode), m_reply(std::move(reply))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = m_server.nextPendingConnection())
                connect(peer, &QTcpSocket::readyRead, this, [this, peer] { onRequestBytes(peer); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(queryPath)); }

    QByteArray received;

private:
    void onRequestBytes(QTcpSocket* peer)
    {
        const bool hadRequest = received.contains("\r\n\r\n");
        received += peer->readAll();
        if (hadRequest || !received.contains("\r\n\r\n"))
            return;
        if (m_mode == Mode::Reply) {
            peer->write(m_reply);
            peer->disconnectFromHost();
        } else if (m_mode == Mode::CloseAtOnce) {
            peer->disconnectFromHost();
        } else if (m_mode == Mode::Endless) {
            peer->write("HTTP/1.0 200 OK\r\n\r\n");
            auto sent = std::make_shared<qint64>(0);
            auto more = [peer, sent] {
                if (peer->state() == QAbstractSocket::ConnectedState && peer->bytesToWrite() == 0 &&
                    *sent < (8 << 20)) {
                    *sent += 16 * 1024;
                    peer->write(QByteArray(16 * 1024, '9'));
                }
            };
            connect(peer, &QTcpSocket::bytesWritten, peer, more);
            more();
        }
    }

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_reply;
};

QByteArray httpReply(int status, const QByteArray& body)
{
    return "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\n\r\n" + body;
}

QString siteRoot()
{
    return QString::fromUtf8(kelvara::config::SiteRoot);
}

// Posts one check with these version fields and waits until the check has freed itself.
void runCheck(const VersionFields& version, UpdateServer& server, int timeoutMs = internetSoftVersion::DefaultTimeoutMs)
{
    QPointer<internetSoftVersion> check = new internetSoftVersion(version);
    check->setTimeout(timeoutMs);
    check->redirectURL = siteRoot();
    check->Post(server.url());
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
        UpdateServer server(UpdateServer::Mode::Reply, httpReply(status, body));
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
        UpdateServer server(UpdateServer::Mode::Reply, httpReply(200, "1.2.4"));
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
        QTest::addColumn<UpdateServer::Mode>("mode");
        QTest::newRow("closes without a reply") << UpdateServer::Mode::CloseAtOnce;
        QTest::newRow("never answers") << UpdateServer::Mode::Silent;
        QTest::newRow("endless body") << UpdateServer::Mode::Endless;
    }

    void failedCheckShowsNothing()
    {
        QFETCH(UpdateServer::Mode, mode);
        testsupport::ScopedFakeDesktop fake;
        UpdateServer server(mode);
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
