/*
 * Runs a local TCP listener that counts each connection and calls an optional hook. Then it either
 * resets the connection or buffers its bytes until the first blank line ends the HTTP headers, and
 * at that point acts once according to the current mode. The mode and reply can change between
 * connections through answer(), and every byte received is appended to received.
 */
#include "loopback_server.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <sys/socket.h>

namespace testsupport {

LoopbackServer::LoopbackServer(Mode mode, QByteArray reply) : m_mode(mode), m_reply(std::move(reply))
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal may stand for several.
        while (QTcpSocket* peer = m_server.nextPendingConnection())
            take(peer);
    });
    if (m_mode == Mode::Refused)
        m_server.close(); // the port is now known to be free: connecting is refused
}

QUrl LoopbackServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
}

void LoopbackServer::answer(Mode mode, QByteArray reply)
{
    m_mode = mode;
    m_reply = std::move(reply);
}

void LoopbackServer::take(QTcpSocket* peer)
{
    // The hook runs before the mode is read, so an answer() called from it already governs this
    // connection.
    ++connections;
    if (onConnection)
        onConnection();
    if (m_mode == Mode::ResetAtOnce) {
        // Closed with a linger time of zero, the connection ends with a reset, not a goodbye.
        const linger now{1, 0};
        ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        peer->abort();
        peer->deleteLater();
        return;
    }
    auto request = std::make_shared<QByteArray>(); // this connection's own
    connect(peer, &QTcpSocket::readyRead, this, [this, peer, request] { onRequestBytes(peer, *request); });
}

void LoopbackServer::onRequestBytes(QTcpSocket* peer, QByteArray& request)
{
    // Checked before appending, so the server acts only on the read that first completes the
    // headers; later bytes are still recorded.
    const bool hadRequest = request.contains("\r\n\r\n");
    const QByteArray bytes = peer->readAll();
    request += bytes;
    received += bytes;
    if (hadRequest || !request.contains("\r\n\r\n"))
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
        // Sends 16 KiB each time the write buffer empties, and stops after 8 MiB (8 << 20 bytes),
        // which is 512 chunks.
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
    case Mode::ResetAtOnce:
        break;
    }
}

} // namespace testsupport
