// The version check against a real loopback server: which replies offer the update, what the
// dialog says, what its buttons do, and that a failed check shows nothing and cleans up. The
// reply is anyone's who can answer for the host: the real dialog shows it as written, and stays
// on the screen whatever it holds.

#include "settings/update_check.h"

#include "fake_desktop.h"
#include "loopback_server.h"
#include "shown_text.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The query the check posts, path and query string together. comparesVersions expects the server
// to receive a request line that starts with POST followed by exactly this text.
const QString queryPath = QStringLiteral("/checkVersion.php?platform=OSX&softname=KELVARA");

using testsupport::LoopbackServer;

// Builds a whole HTTP/1.0 reply for the loopback server: the status line with a placeholder reason
// phrase, a text/html content type, the blank line, then the body unchanged. For example,
// httpReply(404, "9.9.9") ends in "\r\n\r\n9.9.9", and the "not found" row expects no offer from
// it despite the higher number.
QByteArray httpReply(int status, const QByteArray& body)
{
    return "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\n\r\n" + body;
}

// The address given to each check as redirectURL. dialogButtons expects it to be the only URL
// opened, and only when Update is answered.
QString siteRoot()
{
    return QString::fromUtf8(kelvara::config::SiteRoot);
}

// The dialog message expected for an offer. The version sits between "(v." and ")" exactly as the
// dialog should show it, already cut short where a row expects that.
QString offerFor(const QString& shownVersion)
{
    return "A new version is available (v." + shownVersion + "). To download it, click on UPDATE";
}

// Posts one check with these version fields and waits until the check has freed itself.
void runCheck(const VersionFields& version, LoopbackServer& server,
              int timeoutMs = internetSoftVersion::DefaultTimeoutMs)
{
    // The check frees itself when it is done, so a QPointer is used. The pointer turning null is
    // the only sign of completion that the wait below watches for.
    QPointer<internetSoftVersion> check = new internetSoftVersion(version);
    check->setTimeout(timeoutMs);
    // The address that answering Update should open.
    check->redirectURL = siteRoot();
    check->Post(server.url(queryPath));
    // Posting returns at once; the outcome comes later from the event loop.
    QVERIFY(!check.isNull());
    // Allows up to ten seconds for the check to end. If it never frees itself, the QTRY fails the
    // test and each caller returns at once through QTest::currentTestFailed.
    QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), 10000);
}

} // namespace

// Each test posts one check to a LoopbackServer that plays a given reply or failure. A
// ScopedFakeDesktop records dialogs and opened URLs and answers dialogs from a queue. The
// exception is the real-dialog test, which reads the platform's own message box off the screen.
class TestUpdateCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A picture file inside the temporary folder. Its URL is put in reply markup so that OpenWatch
    // can tell whether the real dialog ever reads it.
    QString m_picture;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Written once for the whole run; the real-dialog rows build their markup from this path.
        m_picture = m_dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(testsupport::writePicture(m_picture));
    }

    void comparesVersions_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("bug");
        QTest::addColumn<int>("nonRelease");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row pairs the program's own version fields with the reply's status and body; the
        // offered column is the version the dialog should name.
        QTest::addColumn<QString>("offered"); // the version the dialog names; empty: no dialog

        QTest::newRow("newer bug version") << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.4") << "1.2.4";
        // An equal version offers nothing.
        QTest::newRow("same version") << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.3") << "";
        QTest::newRow("four parts, nothing appended") << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.3.1") << "1.2.3.1";
        // This row and the next differ only by a trailing ".0", yet "2.0" is expected to offer
        // nothing while "2.0.0" is offered against 1.2.3.
        QTest::newRow("two parts get one zero") << 1 << 2 << 3 << 0 << 200 << QByteArray("2.0") << "";
        QTest::newRow("three parts") << 1 << 2 << 3 << 0 << 200 << QByteArray("2.0.0") << "2.0.0";
        // A reply of "none" is not a version and shows nothing.
        QTest::newRow("none") << 1 << 2 << 3 << 0 << 200 << QByteArray("none") << "";
        QTest::newRow("empty body") << 1 << 2 << 3 << 0 << 200 << QByteArray() << "";
        QTest::newRow("further fields ignored")
            << 1 << 2 << 3 << 0 << 200 << QByteArray("1.2.4/***/News of the day/***/9.9.9") << "1.2.4";
        // A non-200 status shows nothing, even though its body names a higher version.
        QTest::newRow("not found") << 1 << 2 << 3 << 0 << 404 << QByteArray("9.9.9") << "";
        // Own version 1.10.0 against reply 1.10.1 is expected to offer nothing, for the reason the
        // row name gives.
        QTest::newRow("two-digit part makes own number longer")
            << 1 << 10 << 0 << 0 << 200 << QByteArray("1.10.1") << "";
        // With a non-zero nonRelease field, a reply equal to the released part offers nothing.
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
        // Queues Cancel so any dialog the check shows returns at once without opening the site.
        fake->dialogAnswers.push_back(platform::DialogButton::Cancel);
        LoopbackServer server(LoopbackServer::Mode::Reply, httpReply(status, body));
        runCheck(VersionFields{major, minor, bug, nonRelease}, server);
        // A failed wait leaves nothing meaningful to check.
        if (QTest::currentTestFailed())
            return;

        QVERIFY(server.received.startsWith("POST /checkVersion.php?platform=OSX&softname=KELVARA HTTP/1.0\r\n"));
        // With Cancel answered, no URL is opened whatever the reply was.
        QCOMPARE(fake->count(testsupport::Shown::Url), 0);
        if (offered.isEmpty()) {
            // On failure, prints the fake desktop's log of what was shown.
            QVERIFY2(fake->shown.empty(), qPrintable(fake->log().join(u'\n')));
            return;
        }
        // Exactly one dialog: an offer is shown once and nothing else accompanies it.
        QCOMPARE(fake->shown.size(), size_t(1));
        QCOMPARE(fake->shown[0].kind, testsupport::Shown::Dialog);
        const platform::MessageDialog& dialog = fake->shown[0].dialog;
        QCOMPARE(dialog.message, offerFor(offered));
        QCOMPARE(dialog.explanation, QStringLiteral("...or cancel by clicking 'Abort'"));
        QCOMPARE(dialog.icon, 1);
        QCOMPARE(dialog.actionCaption, QStringLiteral("Update"));
        QVERIFY(dialog.actionVisible);
        QCOMPARE(dialog.cancelCaption, QStringLiteral("Abort"));
        QVERIFY(dialog.cancelVisible);
        // Only two buttons, Update and Abort; the third is hidden.
        QVERIFY(!dialog.alternateVisible);
    }

    // Past 40 characters, or from a line break on, the version shown is cut short with "…";
    // a character as seen is never cut in two. The numbers compared are the reply's all the same.
    void longVersionIsCutShort_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");

        // A reply mixing markup and links, far longer than 40 characters; only its first 39
        // characters plus "…" should appear.
        const QString hostile = QStringLiteral(
            "9.9.9.9 <b>BOLD</b> <a href=\"file:///etc/passwd\">x</a> <a href=\"javascript:alert(1)\">y</a>");
        // "9.9.9." is 6 characters, plus 34 ones, gives exactly 40, the longest version shown
        // whole.
        const QString forty = "9.9.9." + QString(34, u'1');
        const QString x34(34, u'x');
        QTest::newRow("markup, whole") << "9.9.9.9 <b>BOLD</b>"
                                       << "9.9.9.9 <b>BOLD</b>";
        QTest::newRow("40 characters, whole") << forty << forty;
        // 41 characters are cut to the first 39 plus "…", keeping the shown text at 40.
        QTest::newRow("41 characters") << forty + "1" << forty.left(39) + u'…';
        QTest::newRow("markup and links") << hostile << hostile.left(39) + u'…';
        QTest::newRow("60 kB of words") << "9.9.9.9 " + QStringLiteral("word ").repeated(12000)
                                        << "9.9.9.9 " + QStringLiteral("word ").repeated(6) + "w…";
        QTest::newRow("one long word") << "9999" + QString(60000, u'W') << "9999" + QString(35, u'W') + u'…';
        QTest::newRow("line feed") << "9.9.9.9\n<b>more</b>"
                                   << "9.9.9.9…";
        QTest::newRow("carriage return") << "9.9.9.9\rmore"
                                         << "9.9.9.9…";
        QTest::newRow("line separator") << QString::fromUtf16(u"9.9.9.9\u2028more") << "9.9.9.9…";
        // The first line break ends the version even inside the first 40 characters, so 5000 line
        // feeds leave "9999…".
        QTest::newRow("line breaks only after 40") << "9999" + QString(5000, u'\n') << "9999…";
        // "9999" plus 34 x's is 38 UTF-16 units. The emoji takes units 39 and 40, so keeping 39
        // would split it; the whole emoji goes and "…" follows the 38.
        QTest::newRow("emoji across the cut")
            << "9999" + x34 + QString::fromUtf16(u"\U0001F600tail") << "9999" + x34 + u'…';
        // The "e" at unit 39 and its combining accent form one visible character, so both are
        // dropped rather than keeping a bare "e".
        QTest::newRow("accent across the cut")
            << "9999" + x34 + QString::fromUtf16(u"e\u0301tail") << "9999" + x34 + u'…';
    }

    void longVersionIsCutShort()
    {
        QFETCH(QString, version);
        testsupport::ScopedFakeDesktop fake;
        fake->dialogAnswers.push_back(platform::DialogButton::Cancel);
        // The reply is sent as UTF-8. Against own version 1.2.3, every row's leading 9s make it an
        // offer.
        LoopbackServer server(LoopbackServer::Mode::Reply, httpReply(200, version.toUtf8()));
        runCheck(VersionFields{1, 2, 3, 0}, server);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fake->count(testsupport::Shown::Dialog), 1);
        QFETCH(QString, shown);
        QCOMPARE(fake->shown[0].dialog.message, offerFor(shown));
    }

    // The real dialog with replies that look like markup or are as long as a reply may be: the
    // version shown as written (no link, no picture read), the whole box and its buttons on the
    // screen, and Escape answers "Abort".
    void realDialogShowsTheReplyOnTheScreen_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("shown");
        const QByteArray markup =
            "9.9.9.9 <b>B</b> <img src=\"" + QUrl::fromLocalFile(m_picture).toEncoded() + "\"> <a href=\"x:y\">z</a>";
        // The first 39 bytes of the markup, decoded, followed by "…".
        QTest::newRow("markup") << markup << QString::fromUtf8(markup.left(39)) + u'…';
        QTest::newRow("short markup") << QByteArray("9.9.9.9 <b>B</b>") << "9.9.9.9 <b>B</b>";
        QTest::newRow("60 kB of words") << "9.9.9.9 " + QByteArray("word ").repeated(12000)
                                        << "9.9.9.9 " + QStringLiteral("word ").repeated(6) + "w…";
        QTest::newRow("one long word") << "9999" + QByteArray(60000, 'W') << "9999" + QString(35, u'W') + u'…';
        QTest::newRow("line breaks") << "9999" + QByteArray(5000, '\n') << "9999…";
    }

    void realDialogShowsTheReplyOnTheScreen()
    {
        QFETCH(QByteArray, version);
        QFETCH(QString, shown);
        // Watches the picture file for any opening during the check.
        testsupport::OpenWatch watch(m_picture);
        QVERIFY(watch.isWatching());
        LoopbackServer server(LoopbackServer::Mode::Reply, httpReply(200, version));
        // No fake desktop here, so the platform's message box appears. readMessageBox runs the
        // check and gathers the box's text, text format, frame, screen and buttons while it is up.
        const testsupport::ShownBox seen = testsupport::readMessageBox([&] {
            runCheck(VersionFields{1, 2, 3, 0}, server);
        });
        if (QTest::currentTestFailed())
            return;

        QVERIFY(seen.found);
        // Plain text format is what keeps the markup from being rendered as bold, images or links.
        QCOMPARE(seen.messageFormat, Qt::PlainText);
        QCOMPARE(seen.message, offerFor(shown));
        // The whole frame must lie on the screen; on failure the message gives the frame's
        // position and size and the screen's size.
        QVERIFY2(seen.screen.contains(seen.frame), qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                                                                  .arg(seen.frame.x())
                                                                  .arg(seen.frame.y())
                                                                  .arg(seen.frame.width())
                                                                  .arg(seen.frame.height())
                                                                  .arg(seen.screen.width())
                                                                  .arg(seen.screen.height())));
        // Both buttons, Update and Abort, are on the screen as well.
        QCOMPARE(seen.buttons.size(), 2);
        for (const QRect& button : seen.buttons)
            QVERIFY(seen.screen.contains(button));
        QVERIFY2(!watch.opened(), "the dialog read the picture the reply names");
    }

    void dialogButtons_data()
    {
        QTest::addColumn<platform::DialogButton>("answer");
        QTest::addColumn<QStringList>("opened");
        // Answering Update opens the site root and nothing else.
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

        // Collects the opened URLs in the order they were shown; QTEST compares them with the
        // row's "opened" column.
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
        // Each mode fails differently: no reply, no answer until the limit, a body that never
        // ends, and a connection reset.
        QTest::newRow("closes without a reply") << LoopbackServer::Mode::CloseAtOnce;
        QTest::newRow("never answers") << LoopbackServer::Mode::Silent;
        QTest::newRow("endless body") << LoopbackServer::Mode::Endless;
        QTest::newRow("resets at once") << LoopbackServer::Mode::ResetAtOnce;
    }

    void failedCheckShowsNothing()
    {
        QFETCH(LoopbackServer::Mode, mode);
        testsupport::ScopedFakeDesktop fake;
        // The server is given no reply, only its failing behaviour.
        LoopbackServer server(mode);
        // A short limit stands in for the half minute a silent server would take.
        runCheck(VersionFields{0, 0, 0, 0}, server, 300);
        if (QTest::currentTestFailed())
            return;
        // No dialog, URL or message appears for any failure.
        QVERIFY2(fake->shown.empty(), qPrintable(fake->log().join(u'\n')));
        QCOMPARE(server.connections, 1); // nothing is retried
    }

    void versionQueryAddress()
    {
        const QUrl url = internetSoftVersion::versionQueryAddress();
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.host(), QString::fromUtf8(kelvara::config::WebHost));
        // port(80) returns 80 when the URL carries no port, so this holds either with the port
        // written out or with UpdatePort equal to 80.
        QCOMPARE(url.port(80), kelvara::config::UpdatePort);
        QCOMPARE(url.path(), QStringLiteral("/checkVersion.php"));
        QCOMPARE(url.query(), QStringLiteral("platform=OSX&softname=KELVARA"));
        // requestBytes builds the bytes the socket would send; their first line must match what
        // the loopback tests received.
        QVERIFY(platform::HTTPSocket::requestBytes(url).startsWith(
            "POST /checkVersion.php?platform=OSX&softname=KELVARA HTTP/1.0\r\n"));
    }

    // With the shipped configuration and no network the launch carries on and nothing shows.
    void defaultCheckStartsQuietly()
    {
        testsupport::ScopedFakeDesktop fake;
        // startCheck creates the check, parents it to the application and starts it at once
        // against the shipped address.
        QPointer<internetSoftVersion> check = internetSoftVersion::startCheck(siteRoot());
        QVERIFY(!check.isNull());
        QVERIFY(check->Yield);
        QCOMPARE(check->redirectURL, siteRoot());
        QCOMPARE(check->url(), internetSoftVersion::versionQueryAddress());
        QCOMPARE(check->parent(), QCoreApplication::instance());

        // Gives any dialog a second to appear; with no network none should.
        QTest::qWait(1000);
        QVERIFY2(fake->shown.empty(), qPrintable(fake->log().join(u'\n')));
        delete check.data(); // a lookup may still be pending; the application would free it at quit
    }
};

// QTEST_MAIN creates the application object that the checks and real dialogs need.
QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
