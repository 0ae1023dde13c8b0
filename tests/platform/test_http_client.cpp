// The HTTP/1.0 client against a real loopback server: the request's exact bytes, reply parsing,
// and every way a request can fail without showing anything or blocking the event loop.

#include "platform/desktop/http_client.h"

#include "accepting_server.h"
#include "loopback_server.h"

#include <QTest>
#include <QThread>

#include <optional>

using platform::HttpFailure;
using platform::HTTPSocket;

namespace {

using testsupport::LoopbackServer;

// Records the one outcome of a request.
struct Outcome {
    // Counts every signal rather than keeping only the last, so a test can check that exactly one
    // outcome arrived. The client is the connections' context, so they end when the client is
    // destroyed.
    explicit Outcome(HTTPSocket& client)
    {
        QObject::connect(&client, &HTTPSocket::pageReceived, &client,
                         [this](const QString& u, int s, const platform::InternetHeaders& h, const QByteArray& b) {
                             ++pages;
                             url = u;
                             status = s;
                             headers = h;
                             body = b;
                         });
        QObject::connect(&client, &HTTPSocket::error, &client, [this](HttpFailure f, const QString& d) {
            ++errors;
            failure = f;
            detail = d;
        });
    }
    // Both kinds are counted, so a test can wait for any outcome first and then check which one it
    // was.
    int total() const { return pages + errors; }

    int pages = 0;
    int errors = 0;
    QString url;
    int status = 0;
    platform::InternetHeaders headers;
    QByteArray body;
    // Empty until an error arrives; tests read it only after errors has reached at least one.
    std::optional<HttpFailure> failure;
    QString detail;
};

// Pads with 'x' so that the whole reply, header included, is exactly total bytes. The header takes
// 45 bytes, so total 100 gives a body of 55.
QByteArray replyOfTotalSize(qsizetype total)
{
    QByteArray reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    reply += QByteArray(total - reply.size(), 'x');
    return reply;
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void sendsTheExactRequest()
    {
        LoopbackServer server(LoopbackServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\n1.2.4");
        HTTPSocket client;
        Outcome outcome(client);
        const QUrl url = server.url(QStringLiteral("/checkVersion.php?platform=OSX&softname=KELVARA"));
        client.Post(url);
        // QTRY_COMPARE runs the event loop until the outcome arrives, because nothing is delivered
        // inside Post.
        QTRY_COMPARE(outcome.total(), 1);

        QCOMPARE(outcome.pages, 1);
        // The request has no body, hence the empty Content-type and the zero length. The Host line
        // names only the host.
        QCOMPARE(server.received, QByteArray("POST /checkVersion.php?platform=OSX&softname=KELVARA HTTP/1.0\r\n"
                                             "Host: 127.0.0.1\r\n"
                                             "Accept: */*\r\n"
                                             "Accept-Language: en\r\n"
                                             "Content-type: \r\n"
                                             "Content-length: 0\r\n"
                                             "\r\n"));
        QCOMPARE(outcome.url, url.toString());
        // The client keeps the address it was last given.
        QCOMPARE(client.url(), url);
    }

    void parsesTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("headerValue");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("plain") << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n1.2.4") << 200
                               << "content-type"
                               << "text/plain" << QByteArray("1.2.4");
        // The header lookup ignores case and trims the value, and an HTTP/1.1 status line is
        // accepted too.
        QTest::newRow("header names ignore case, values trimmed")
            << QByteArray("HTTP/1.1 200 OK\r\nX-Thing:   spaced value \r\n\r\nok") << 200 << "X-THING"
            << "spaced value" << QByteArray("ok");
        // A status other than 200 still arrives as a page, not as an error. An empty headerValue
        // means the header is absent.
        QTest::newRow("not found") << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n9.9.9") << 404 << "Server"
                                   << "" << QByteArray("9.9.9");
        // Bare line feeds separate the lines as well as CR LF does.
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.0 200 OK\nServer: t\n\nabc") << 200 << "server"
                                         << "t" << QByteArray("abc");
        QTest::newRow("empty body") << QByteArray("HTTP/1.0 204 No Content\r\n\r\n") << 204 << "x"
                                    << "" << QByteArray();
        // Only the first blank line ends the headers, and later ones belong to the body.
        QTest::newRow("body keeps its own blank lines")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n1.2.4/***/a\r\n\r\nb") << 200 << "x"
            << "" << QByteArray("1.2.4/***/a\r\n\r\nb");
        // Content-Length cuts the body at that many bytes and drops the rest.
        QTest::newRow("content length ends the body")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef") << 200 << "content-length"
            << "3" << QByteArray("abc");
        // The limit counts the whole reply, headers included. A reply of exactly MaxReplyBytes is
        // still accepted, while one byte more fails in failsQuietly.
        const QByteArray full = replyOfTotalSize(HTTPSocket::MaxReplyBytes);
        QTest::newRow("reply of exactly the limit") << full << 200 << "Content-Type"
                                                    << "text/plain" << full.mid(full.indexOf("\r\n\r\n") + 4);
    }

    void parsesTheReply()
    {
        QFETCH(QByteArray, reply);
        LoopbackServer server(LoopbackServer::Mode::Reply, reply);
        HTTPSocket client;
        Outcome outcome(client);
        client.Post(server.url(QStringLiteral("/page")));
        QTRY_COMPARE(outcome.total(), 1);

        QCOMPARE(outcome.pages, 1);
        QTEST(outcome.status, "status");
        QFETCH(QString, header);
        // headers.value gives an empty string for a header the reply lacks, which is what the rows
        // with an empty headerValue expect.
        QTEST(outcome.headers.value(header), "headerValue");
        QTEST(outcome.body, "body");
    }

    void failsQuietly_data()
    {
        using Mode = LoopbackServer::Mode;
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<HttpFailure>("failure");

        QTest::newRow("closes without a reply") << Mode::CloseAtOnce << QByteArray() << HttpFailure::BadReply;
        QTest::newRow("not an HTTP reply") << Mode::Reply << QByteArray("hello\r\n\r\n1.2.4") << HttpFailure::BadReply;
        QTest::newRow("headers never end")
            << Mode::Reply << QByteArray("HTTP/1.0 200 OK\r\nX: y") << HttpFailure::BadReply;
        QTest::newRow("body cut short") << Mode::Reply << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n1.2")
                                        << HttpFailure::BadReply;
        // Met only through the 300 ms timeout that failsQuietly sets.
        QTest::newRow("never answers") << Mode::Silent << QByteArray() << HttpFailure::TimedOut;
        // An endless body fails on size, not on time.
        QTest::newRow("endless body") << Mode::Endless << QByteArray() << HttpFailure::ReplyTooLarge;
        QTest::newRow("one byte over the limit")
            << Mode::Reply << replyOfTotalSize(HTTPSocket::MaxReplyBytes + 1) << HttpFailure::ReplyTooLarge;
        QTest::newRow("connection refused") << Mode::Refused << QByteArray() << HttpFailure::ConnectionFailed;
    }

    void failsQuietly()
    {
        QFETCH(LoopbackServer::Mode, mode);
        QFETCH(QByteArray, reply);
        LoopbackServer server(mode, reply);
        HTTPSocket client;
        // A short timeout lets the silent server's case end well within the 10-second wait below.
        client.setTimeout(300);
        Outcome outcome(client);
        client.Post(server.url(QStringLiteral("/page")));
        // The outcome never arrives inside Post: the caller goes on at once.
        QCOMPARE(outcome.total(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(outcome.total(), 1, 10000);
        QCOMPARE(outcome.errors, 1);
        QTEST(*outcome.failure, "failure");
        // After a failure the client holds no request, so a new Post can start at once.
        QVERIFY(!client.isBusy());
        // Nothing further trickles in afterwards.
        QTest::qWait(100);
        QCOMPARE(outcome.total(), 1);
    }

    // A server that resets each connection as soon as it has taken it: one connection per
    // request, whether the client finds it reset while connecting or once connected. Which of
    // the two a client meets depends on when its event loop looks, so each request is made
    // twice: once with the loop held back until the server has surely reset the connection (for
    // a client that connects inside Post), and once going on at once.
    void connectsOnceWhenTheServerResets_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << "127.0.0.1";
        QTest::newRow("host name") << "localhost";
    }

    void connectsOnceWhenTheServerResets()
    {
        QFETCH(QString, host);
        testsupport::AcceptingServer server(testsupport::AcceptingServer::Mode::Reset);
        QVERIFY(server.isListening());
        QUrl url = server.url(QStringLiteral("/page"));
        // With localhost the client first resolves the name, which the address row skips.
        url.setHost(host);
        HTTPSocket client;
        Outcome outcome(client);
        constexpr int requests = 20;
        for (int i = 1; i <= requests; ++i) {
            client.Post(url);
            // Odd requests hold the loop back for 20 ms so that the server has reset the
            // connection before the client looks, and even ones go on at once.
            if (i % 2)
                QThread::msleep(20);
            QVERIFY(QTest::qWaitFor([&] { return outcome.total() == i; }, 5000));
            // Exactly one connection per request means the client never retries after a reset.
            QCOMPARE(server.connections(), i);
            // Either failure is accepted, because it depends on whether the reset is seen while
            // connecting or once connected.
            QVERIFY(*outcome.failure == HttpFailure::ConnectionFailed || *outcome.failure == HttpFailure::BadReply);
            QVERIFY2(!outcome.detail.isEmpty(), "a failure without its reason");
        }
        QCOMPARE(outcome.errors, requests);
        QTest::qWait(100);
        // Checks again after a pause, so that a late reconnection would show.
        QCOMPARE(server.connections(), requests);
    }

    void addressWithoutHostFailsLater()
    {
        HTTPSocket client;
        Outcome outcome(client);
        // A URL without a host still fails only later, through the event loop, like every other
        // failure.
        client.Post(QUrl(QStringLiteral("/checkVersion.php")));
        QCOMPARE(outcome.total(), 0);
        QTRY_COMPARE(outcome.errors, 1);
        QCOMPARE(*outcome.failure, HttpFailure::NoHost);
    }

    // A second Post on the same client abandons the first request, so only the second one's reply
    // arrives.
    void laterPostReplacesEarlierOne()
    {
        LoopbackServer silent(LoopbackServer::Mode::Silent);
        LoopbackServer answering(LoopbackServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\nsecond");
        HTTPSocket client;
        client.setTimeout(300);
        Outcome outcome(client);
        client.Post(silent.url(QStringLiteral("/first")));
        client.Post(answering.url(QStringLiteral("/second")));
        QTRY_COMPARE(outcome.total(), 1);
        // The wait runs past the 300 ms timeout, so a timeout left over from the abandoned request
        // would show as a second outcome.
        QTest::qWait(500); // past the first request's time limit
        QCOMPARE(outcome.total(), 1);
        QCOMPARE(outcome.body, QByteArray("second"));
    }

    void requestForAnAddressWithoutPath()
    {
        // requestBytes needs no connection. An address without a path asks for "/".
        QCOMPARE(HTTPSocket::requestBytes(QUrl(QStringLiteral("http://example.org"))),
                 QByteArray("POST / HTTP/1.0\r\nHost: example.org\r\nAccept: */*\r\nAccept-Language: en\r\n"
                            "Content-type: \r\nContent-length: 0\r\n\r\n"));
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
