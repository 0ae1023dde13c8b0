#include "loopback_server.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace testsupport {

LoopbackServer::LoopbackServer(Mode mode, QByteArray reply) : m_mode(mode), m_reply(std::move(reply))
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* peer = m_server.nextPendingConnection())
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { onRequestBytes(peer); });
    });
    if (m_mode == Mode::Refused)
        m_server.close(); // the port is now known to be free: connecting is refused
}

QUrl LoopbackServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
}

void LoopbackServer::onRequestBytes(QTcpSocket* peer)
{
    const bool hadRequest = received.contains("\r\n\r\n");
    received += peer->readAll();
    if (hadRequest || !received.contains("\r\n\r\n"))
        return;
    switch (m_mode) {
    case Mode::Reply:
        peer->write(m_reply);
        peer->disconnectFromHost();
        break;
    case Mode::CloseAtOnce:
        peer->disconnectFromHost();
        break;
    case Mode::Endless: {
        peer->write("HTTP/1.0 200 OK\r\n\r\n");
        auto sent = std::make_shared<qint64>(0);
        auto more = [peer, sent] {
            // Bounded so a client that never stops reading cannot keep the test running.
            if (peer->state() == QAbstractSocket::ConnectedState && peer->bytesToWrite() == 0 && *sent < (8 << 20)) {
                *sent += 16 * 1024;
                peer->write(QByteArray(16 * 1024, '9'));
            }
        };
        connect(peer, &QTcpSocket::bytesWritten, peer, more);
        more();
        break;
    }
    case Mode::Silent:
    case Mode::Refused:
        break;
    }
}

} // namespace testsupport
