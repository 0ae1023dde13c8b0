#include "platform/desktop/tcp_connector.h"

#include "platform/desktop/desktop_log.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

namespace {

// The errors of a connection that was never made: another address of the host may still take it.
// Everything else (a reset, an abort) means a server took the connection.
bool neverConnected(int error)
{
    switch (error) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
    case ETIMEDOUT:
    case EACCES:
    case EPERM:
        return true;
    default:
        return false;
    }
}

union SocketAddress {
    sockaddr any;
    sockaddr_in v4;
    sockaddr_in6 v6;
};

socklen_t socketAddress(const QHostAddress& address, quint16 port, SocketAddress& out)
{
    std::memset(&out, 0, sizeof out);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        out.v6.sin6_family = AF_INET6;
        out.v6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&out.v6.sin6_addr, &bytes, sizeof bytes);
        const QString scope = address.scopeId();
        bool numeric = false;
        out.v6.sin6_scope_id = scope.toUInt(&numeric);
        if (!numeric && !scope.isEmpty())
            out.v6.sin6_scope_id = ::if_nametoindex(scope.toLatin1().constData());
        return sizeof out.v6;
    }
    out.v4.sin_family = AF_INET;
    out.v4.sin_port = htons(port);
    out.v4.sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof out.v4;
}

} // namespace

TcpConnector::TcpConnector(QObject* parent) : QObject(parent)
{
}

TcpConnector::~TcpConnector()
{
    abort();
}

void TcpConnector::connectToHost(const QString& host, quint16 port)
{
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        connectToAddresses({literal}, port);
        return;
    }
    abort();
    m_port = port;
    const quint64 attempt = m_attempt;
    m_lookupId = QHostInfo::lookupHost(host, this, [this, attempt](const QHostInfo& info) { lookedUp(attempt, info); });
}

void TcpConnector::connectToAddresses(const QList<QHostAddress>& addresses, quint16 port)
{
    abort();
    m_port = port;
    m_addresses = addresses;
    // Connecting starts from the event loop, so no outcome ever arrives inside this call.
    QMetaObject::invokeMethod(
        this,
        [this, attempt = m_attempt] {
            if (attempt == m_attempt)
                tryNextAddress();
        },
        Qt::QueuedConnection);
}

void TcpConnector::abort()
{
    ++m_attempt;
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    stopWatching();
    m_connecting.reset();
    m_connection.reset();
    m_addresses.clear();
    m_lastReason.clear();
}

void TcpConnector::lookedUp(quint64 attempt, const QHostInfo& info)
{
    if (attempt != m_attempt)
        return;
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        fail(info.errorString());
        return;
    }
    m_addresses = info.addresses();
    tryNextAddress();
}

void TcpConnector::tryNextAddress()
{
    while (!m_addresses.isEmpty()) {
        m_trying = m_addresses.takeFirst();
        SocketAddress to;
        const socklen_t size = socketAddress(m_trying, m_port, to);
        m_connecting.reset(::socket(to.any.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!m_connecting.isValid()) {
            noteFailure(errno);
            continue;
        }
        if (::connect(m_connecting.get(), &to.any, size) == 0) {
            succeed();
            return;
        }
        const int error = errno;
        // A connect() interrupted by a signal goes on by itself, as one still in progress.
        if (error == EINPROGRESS || error == EINTR) {
            m_writable = new QSocketNotifier(m_connecting.get(), QSocketNotifier::Write, this);
            connect(m_writable, &QSocketNotifier::activated, this, &TcpConnector::connectionSettled);
            return;
        }
        noteFailure(error);
        m_connecting.reset();
        if (!neverConnected(error)) {
            fail(m_lastReason);
            return;
        }
    }
    fail(m_lastReason.isEmpty() ? QStringLiteral("no address to connect to") : m_lastReason);
}

// The socket became writable: the connection stands, or it failed. Never connect() again on it:
// on a socket whose connection the server has just reset, that opens a new connection.
void TcpConnector::connectionSettled()
{
    stopWatching();
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_connecting.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error == 0) {
        succeed();
        return;
    }
    noteFailure(error);
    m_connecting.reset();
    if (neverConnected(error))
        tryNextAddress();
    else
        fail(m_lastReason);
}

// The system's words for the failure are the reason given; the address goes to the log, as
// the failure of one address may be followed by a connection to another.
void TcpConnector::noteFailure(int error)
{
    m_lastReason = qt_error_string(error);
    qCDebug(lcDesktop, "no connection to %s port %d: %s", qUtf8Printable(m_trying.toString()), int(m_port),
            qUtf8Printable(m_lastReason));
}

void TcpConnector::succeed()
{
    m_addresses.clear();
    m_connection = std::move(m_connecting);
    emit connected();
}

void TcpConnector::fail(QString reason)
{
    m_addresses.clear();
    emit failed(reason);
}

void TcpConnector::stopWatching()
{
    if (m_writable) {
        // Off before its socket closes; deleted later, as this may run inside its own signal.
        m_writable->setEnabled(false);
        m_writable->deleteLater();
        m_writable = nullptr;
    }
}

} // namespace platform
