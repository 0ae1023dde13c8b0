// The connector against real servers on loopback addresses: which of a host's addresses it
// tries, and that a connection a server took is the one outcome, even when the server resets it.

#include "platform/desktop/tcp_connector.h"

#include "accepting_server.h"

#include <QTest>

#include <memory>

using platform::TcpConnector;
using testsupport::AcceptingServer;

namespace {

const QHostAddress firstAddress(QStringLiteral("127.0.0.1"));
const QHostAddress secondAddress(QStringLiteral("127.0.0.2"));

// What listens at an address; Nothing leaves the address refusing connections.
enum class At { Nothing, Reset, Keep };
enum class Expect { Connected, Failed, OneOutcome };

struct Outcome {
    explicit Outcome(TcpConnector& connector)
    {
        QObject::connect(&connector, &TcpConnector::connected, &connector, [this, &connector] {
            ++count;
            connected = true;
            const platform::Descriptor connection(connector.takeDescriptor());
            handedOver = connection.isValid();
        });
        QObject::connect(&connector, &TcpConnector::failed, &connector, [this](const QString& why) {
            ++count;
            reason = why;
        });
    }
    int count = 0;
    bool connected = false;
    bool handedOver = false;
    QString reason;
};

std::unique_ptr<AcceptingServer> serverAt(At at, const QHostAddress& address, quint16 port)
{
    if (at == At::Nothing)
        return nullptr;
    return std::make_unique<AcceptingServer>(
        at == At::Reset ? AcceptingServer::Mode::Reset : AcceptingServer::Mode::Keep, address, port);
}

// Servers on two addresses of one host, on the same port.
struct TwoAddresses {
    TwoAddresses(At atFirst, At atSecond)
    {
        // The port comes from the first server to listen; the other address gets the same one.
        if (atSecond != At::Nothing) {
            second = serverAt(atSecond, secondAddress, 0);
            port = second->port();
            first = serverAt(atFirst, firstAddress, port);
        } else if (atFirst != At::Nothing) {
            first = serverAt(atFirst, firstAddress, 0);
            port = first->port();
        } else {
            elsewhere = std::make_unique<AcceptingServer>(AcceptingServer::Mode::Keep,
                                                          QHostAddress(QStringLiteral("127.0.0.3")));
            port = elsewhere->port();
        }
    }
    bool listening() const
    {
        return port != 0 && (!first || first->isListening()) && (!second || second->isListening());
    }
    static int connections(const std::unique_ptr<AcceptingServer>& server)
    {
        return server ? server->connections() : 0;
    }

    std::unique_ptr<AcceptingServer> first;
    std::unique_ptr<AcceptingServer> second;
    std::unique_ptr<AcceptingServer> elsewhere;
    quint16 port = 0;
};

} // namespace

Q_DECLARE_METATYPE(At)
Q_DECLARE_METATYPE(Expect)

class TestTcpConnector : public QObject {
    Q_OBJECT

private slots:
    void triesFurtherAddressesOnlyWhileNoneTookTheConnection_data()
    {
        QTest::addColumn<At>("atFirst");
        QTest::addColumn<At>("atSecond");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<int>("firstConnections");
        QTest::addColumn<int>("secondConnections");

        // A connection reset at once may be seen standing before its reset, or reset already.
        QTest::newRow("first takes it") << At::Keep << At::Keep << Expect::Connected << 1 << 0;
        QTest::newRow("first refuses, second takes it") << At::Nothing << At::Keep << Expect::Connected << 0 << 1;
        QTest::newRow("first resets, second never asked") << At::Reset << At::Keep << Expect::OneOutcome << 1 << 0;
        QTest::newRow("first refuses, second resets") << At::Nothing << At::Reset << Expect::OneOutcome << 0 << 1;
        QTest::newRow("both refuse") << At::Nothing << At::Nothing << Expect::Failed << 0 << 0;
    }

    void triesFurtherAddressesOnlyWhileNoneTookTheConnection()
    {
        QFETCH(At, atFirst);
        QFETCH(At, atSecond);
        QFETCH(Expect, expect);
        TwoAddresses servers(atFirst, atSecond);
        QVERIFY(servers.listening());

        TcpConnector connector;
        Outcome outcome(connector);
        connector.connectToAddresses({firstAddress, secondAddress}, servers.port);
        QCOMPARE(outcome.count, 0); // never inside the call
        QTRY_COMPARE(outcome.count, 1);
        if (expect != Expect::OneOutcome)
            QCOMPARE(outcome.connected, expect == Expect::Connected);
        QCOMPARE(outcome.handedOver, outcome.connected);
        if (!outcome.connected)
            QVERIFY(!outcome.reason.isEmpty());

        QTest::qWait(100); // time for a further connection that must not come
        QCOMPARE(outcome.count, 1);
        QTEST(TwoAddresses::connections(servers.first), "firstConnections");
        QTEST(TwoAddresses::connections(servers.second), "secondConnections");
    }

    // A host name is looked up first; "localhost" may name ::1 before 127.0.0.1, where only the
    // second listens.
    void connectsToAHostByName()
    {
        AcceptingServer server(AcceptingServer::Mode::Keep);
        QVERIFY(server.isListening());
        TcpConnector connector;
        Outcome outcome(connector);
        connector.connectToHost(QStringLiteral("localhost"), server.port());
        QCOMPARE(outcome.count, 0);
        QTRY_COMPARE(outcome.count, 1);
        QVERIFY2(outcome.connected, qPrintable(outcome.reason));
        QVERIFY(outcome.handedOver);
        QCOMPARE(server.connections(), 1);
    }

    void abortedAttemptSignalsNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << "127.0.0.1";
        QTest::newRow("host name") << "localhost";
    }

    void abortedAttemptSignalsNothing()
    {
        QFETCH(QString, host);
        AcceptingServer server(AcceptingServer::Mode::Keep);
        QVERIFY(server.isListening());
        TcpConnector connector;
        Outcome outcome(connector);
        connector.connectToHost(host, server.port());
        connector.abort();
        QTest::qWait(200);
        QCOMPARE(outcome.count, 0);
        QCOMPARE(connector.takeDescriptor(), -1);
    }
};

QTEST_GUILESS_MAIN(TestTcpConnector)
#include "test_tcp_connector.moc"
