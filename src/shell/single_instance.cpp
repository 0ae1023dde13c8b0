/*
 * Keeps one running program per configuration folder: the first launch listens on a local socket
 * named from a hash of that folder, and later launches connect and send their document paths.
 * forwardToRunning() has to be tried before listen(), since listen() removes any existing socket
 * of the same name. A message is the paths joined by newlines and ended by a blank line; the
 * server waits until that terminator is buffered, then splits the message and emits
 * documentsReceived.
 */
#include "shell/single_instance.h"

#include "shell/shell_log.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// Bounds both the connect wait and the write wait of a forwarding launch.
constexpr int kTimeoutMs = 1500;
// 1 MiB: once more than this is buffered, the message is refused and the connection aborted.
constexpr qint64 kMaxMessage = 1 << 20;
} // namespace

SingleInstance::SingleInstance()
{
    // Keyed by the configuration folder, so each home (and each test's home) has its own.
    const QByteArray key = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8();
    // The first 16 hex digits of the SHA-1 keep the name short and free of the path's separators.
    m_name = QStringLiteral("kelvara-") +
             QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstance::forwardToRunning(const QStringList& documents)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(documents.join(QLatin1Char('\n')).toUtf8());
    // The blank line ends the message; with no documents the message is only this terminator,
    // which the receiver turns into an empty list.
    socket.write("\n\n");
    socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::listen()
{
    QLocalServer::removeServer(m_name); // a stale socket of a program that crashed
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name)) {
        // Later launches then start a program of their own instead of handing their photos over.
        qCDebug(lcShell, "single instance not listening: %s: %s", qUtf8Printable(m_name),
                qUtf8Printable(m_server.errorString()));
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            // Parented so that a socket whose peer never disconnects still goes with this object;
            // deleteLater frees it sooner on disconnect.
            socket->setParent(this);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kMaxMessage) {
                    qCDebug(lcShell, "documents from another launch refused: more than %lld bytes", kMaxMessage);
                    socket->abort();
                    return;
                }
                // Peeks rather than reads: a partial message stays buffered and is looked at again
                // on the next readyRead, until the terminator arrives.
                QByteArray data = socket->peek(kMaxMessage);
                if (!data.endsWith("\n\n"))
                    return;
                // The buffer is consumed only once the whole message is in hand.
                socket->readAll();
                QStringList paths;
                for (const QByteArray& line : data.split('\n'))
                    if (!line.isEmpty())
                        paths << QString::fromUtf8(line);
                emit documentsReceived(paths);
            });
        }
    });
}
