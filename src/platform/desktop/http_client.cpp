/*
 * Runs one request at a time. Post resets the state and starts the deadline and the connector, and
 * the connected descriptor passes to the socket, which writes the request. Incoming bytes gather
 * in m_received, and the server closing the connection triggers parsing. Each outcome goes through
 * remoteClosed or fail, and both stop the socket and clear m_busy, so one outcome is queued per
 * request. The queued outcome carries its Post's serial and is dropped if that serial is stale.
 */
#include "platform/desktop/http_client.h"

#include "platform/base/descriptor.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop_log.h"
#include "platform/desktop/tcp_connector.h"

#include <QSignalBlocker>
#include <QTcpSocket>

namespace platform {

// A linear search where the first match wins, so a repeated header yields its first value.
QString InternetHeaders::value(const QString& name) const
{
    for (const auto& [key, text] : lines) {
        if (sameText(key, name))
            return text;
    }
    return {};
}

bool InternetHeaders::contains(const QString& name) const
{
    for (const auto& line : lines) {
        if (sameText(line.first, name))
            return true;
    }
    return false;
}

HTTPSocket::HTTPSocket(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_connector(new TcpConnector(this))
{
    // Bounds what Qt buffers on our behalf; one byte over the limit is enough to know.
    m_socket->setReadBufferSize(MaxReplyBytes + 1);
    m_deadline.setSingleShot(true);

    // One connection straight to the named host, whatever proxy the process may have set.
    connect(m_connector, &TcpConnector::connected, this, [this] {
        Descriptor connection(m_connector->takeDescriptor());
        // A connection that arrives after the request stopped or failed is not used.
        if (!m_busy)
            return;
        if (!m_socket->setSocketDescriptor(connection.get())) {
            fail(HttpFailure::ConnectionFailed, m_socket->errorString());
            return;
        }
        connection.release(); // the socket's now
        // The whole request goes out as soon as the socket holds the connection; nothing more is
        // sent after it.
        m_socket->write(requestBytes(m_url));
    });
    connect(m_connector, &TcpConnector::failed, this,
            [this](const QString& reason) { fail(HttpFailure::ConnectionFailed, reason); });
    connect(m_socket, &QTcpSocket::readyRead, this, &HTTPSocket::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &HTTPSocket::remoteClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // The server closing its end is how an HTTP/1.0 reply ends, not a failure.
        if (e == QAbstractSocket::RemoteHostClosedError)
            remoteClosed();
        else
            fail(HttpFailure::ConnectionFailed, m_socket->errorString());
    });
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { fail(HttpFailure::TimedOut, QStringLiteral("no complete reply in time")); });
}

HTTPSocket::~HTTPSocket()
{
    // The socket may still report its closing while it is destroyed with us.
    m_socket->disconnect(this);
}

QByteArray HTTPSocket::requestBytes(const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    QByteArray request;
    request += "POST " + target + " HTTP/1.0\r\n";
    request += "Host: " + url.host(QUrl::FullyEncoded).toLatin1() + "\r\n";
    request += "Accept: */*\r\n";
    request += "Accept-Language: en\r\n";
    // The POST carries no body, so it announces an empty content type and a zero length.
    request += "Content-type: \r\n";
    request += "Content-length: 0\r\n";
    request += "\r\n";
    return request;
}

std::optional<HttpReply> HTTPSocket::parseReply(const QByteArray& raw)
{
    // The header block ends at the first empty line; servers are allowed bare line feeds.
    const qsizetype crlfEnd = raw.indexOf("\r\n\r\n");
    const qsizetype lfEnd = raw.indexOf("\n\n");
    qsizetype headEnd = -1;
    qsizetype bodyStart = -1;
    // Whichever blank line comes first wins. For example, "HTTP/1.0 200 OK\n\nhi" has no CRLF
    // pair, so headEnd is 15 and the body starts at 17.
    if (crlfEnd >= 0 && (lfEnd < 0 || crlfEnd < lfEnd)) {
        headEnd = crlfEnd;
        bodyStart = crlfEnd + 4;
    } else if (lfEnd >= 0) {
        headEnd = lfEnd;
        bodyStart = lfEnd + 2;
    } else {
        return std::nullopt;
    }

    // CRLF lines also split on '\n', since each part is trimmed before use. An empty head splits
    // into one empty line, which fails the status check.
    const QList<QByteArray> headLines = raw.left(headEnd).split('\n');
    const QByteArray statusLine = headLines.first().trimmed();
    if (!statusLine.startsWith("HTTP/"))
        return std::nullopt;
    const QList<QByteArray> statusParts = statusLine.simplified().split(' ');
    // The code must be exactly three characters. "HTTP/1.1 404 Not Found" gives 404, but a status
    // line holding only a version is rejected.
    if (statusParts.size() < 2 || statusParts[1].size() != 3)
        return std::nullopt;
    bool ok = false;
    HttpReply reply;
    reply.status = statusParts[1].toInt(&ok);
    if (!ok)
        return std::nullopt;

    for (qsizetype i = 1; i < headLines.size(); ++i) {
        const QByteArray& line = headLines[i];
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or starting with one, are skipped rather than rejecting the
        // reply.
        if (colon <= 0)
            continue;
        reply.headers.lines.append(
            {QString::fromLatin1(line.left(colon).trimmed()), QString::fromLatin1(line.mid(colon + 1).trimmed())});
    }

    reply.body = raw.mid(bodyStart);
    // Without Content-Length the body is everything up to the close. With a valid length, extra
    // bytes are cut: a length of 5 and a body of "hello!" keep "hello". An unparsable or negative
    // length is ignored.
    if (reply.headers.contains(QStringLiteral("Content-Length"))) {
        bool lengthOk = false;
        const qlonglong length = reply.headers.value(QStringLiteral("Content-Length")).toLongLong(&lengthOk);
        if (lengthOk && length >= 0) {
            // A connection closed before the announced body ended cut the reply short.
            if (reply.body.size() < length)
                return std::nullopt;
            reply.body.truncate(qsizetype(length));
        }
    }
    return reply;
}

void HTTPSocket::Post(const QUrl& url)
{
    // Stopping clears m_busy so the old request's handlers do nothing. The serial bump makes any
    // outcome of it already queued stale.
    stopSocket();
    ++m_serial;
    m_url = url;
    m_received.clear();
    m_busy = true;

    const QString host = url.host();
    // A missing host fails through the same queued path, so the caller hears of it only after Post
    // returns.
    if (host.isEmpty()) {
        fail(HttpFailure::NoHost, QStringLiteral("no host in %1").arg(url.toString()));
        return;
    }
    m_deadline.start(m_timeoutMs);
    m_connector->connectToHost(host, quint16(url.port(80)));
}

void HTTPSocket::readAvailable()
{
    if (!m_busy)
        return;
    // Asks only for what keeps the total at most one byte over the limit. With 65536 bytes held it
    // asks for 1 more, and reaching 65537 marks an oversized reply.
    m_received += m_socket->read(MaxReplyBytes + 1 - m_received.size());
    if (m_received.size() > MaxReplyBytes)
        fail(HttpFailure::ReplyTooLarge, QStringLiteral("reply longer than %1 bytes").arg(MaxReplyBytes));
}

void HTTPSocket::remoteClosed()
{
    if (!m_busy)
        return;
    // Bytes still buffered are taken before parsing. That read can itself fail with ReplyTooLarge
    // and clear m_busy, hence the second check.
    readAvailable();
    if (!m_busy)
        return;
    std::optional<HttpReply> reply = parseReply(m_received);
    if (!reply) {
        fail(HttpFailure::BadReply,
             m_received.isEmpty() ? QStringLiteral("closed without a reply") : QStringLiteral("not an HTTP reply"));
        return;
    }
    // The socket stops before the outcome is queued, so a late signal finds m_busy false.
    stopSocket();
    // Handed over from the event loop, never from inside the socket's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, serial = m_serial, url = m_url.toString(), reply = std::move(*reply)] {
            // A Post made after this one was queued has changed m_serial, so the stale page is not
            // emitted.
            if (serial == m_serial)
                emit pageReceived(url, reply.status, reply.headers, reply.body);
        },
        Qt::QueuedConnection);
}

void HTTPSocket::fail(HttpFailure failure, const QString& detail)
{
    // Only the first failure of a request counts; a timeout after an error, for example, is
    // ignored.
    if (!m_busy)
        return;
    qCDebug(lcDesktop, "HTTP request failed: %s: %s", qUtf8Printable(m_url.toString()), qUtf8Printable(detail));
    stopSocket();
    QMetaObject::invokeMethod(
        this,
        [this, serial = m_serial, failure, detail] {
            if (serial == m_serial)
                emit error(failure, detail);
        },
        Qt::QueuedConnection);
}

// Can be called any number of times. Blocking the socket's signals keeps abort from reporting a
// disconnect or error back into remoteClosed or fail.
void HTTPSocket::stopSocket()
{
    m_busy = false;
    m_deadline.stop();
    m_connector->abort();
    const QSignalBlocker quiet(m_socket);
    m_socket->abort();
}

} // namespace platform
