/*
 * Implements the test TCP server. The constructor opens a socket for the given address, binds it,
 * listens, and reads back the bound port, so port 0 yields the port the system chose. Only then
 * does it start the serving thread. serve() polls the listening descriptor in 20 ms slices,
 * accepts and counts each connection, and then either keeps it or gives it a zero linger so that
 * closing it sends a reset. The destructor raises the stop flag and joins the thread. If any setup
 * step fails, no thread starts and isListening() stays false.
 */
#include "accepting_server.h"

#include <cstring>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace testsupport {

AcceptingServer::AcceptingServer(Mode mode, const QHostAddress& address, quint16 port)
    : m_mode(mode), m_address(address)
{
    // The address family follows the given address, so an IPv6 address gets an AF_INET6 socket and
    // everything else AF_INET.
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    platform::Descriptor fd(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid())
        return;
    // sockaddr_storage is large enough for either address form; size is set to the length of the
    // form actually filled in.
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (v6) {
        auto* in = reinterpret_cast<sockaddr_in6*>(&storage);
        in->sin6_family = AF_INET6;
        in->sin6_port = htons(port);
        // Qt's IPv6 address is 16 bytes in network order, copied as is; the port still needs
        // htons.
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in->sin6_addr, &bytes, sizeof bytes);
        size = sizeof *in;
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        // toIPv4Address returns the address in host order, hence htonl.
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        size = sizeof *in;
    }
    auto* at = reinterpret_cast<sockaddr*>(&storage);
    // Backlog 16. getsockname reuses the same storage and size to learn the real port when port 0
    // was asked for. Any failure returns with fd still local, so its descriptor is dropped and
    // m_listening stays invalid.
    if (::bind(fd.get(), at, size) != 0 || ::listen(fd.get(), 16) != 0 || ::getsockname(fd.get(), at, &size) != 0)
        return;
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // The descriptor is stored only after every step succeeded, so isListening() is true only for
    // a fully working server.
    m_listening = std::move(fd);
    // Started last because serve() reads m_listening, which must already hold the descriptor.
    m_thread = std::thread([this] { serve(); });
}

// serve() sees the flag within one 20 ms poll. Kept connections are closed afterwards, when the
// members are destroyed after the thread has joined.
AcceptingServer::~AcceptingServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QUrl AcceptingServer::url(const QString& pathAndQuery) const
{
    const QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(m_address.toString())
                             : m_address.toString();
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(m_port).arg(pathAndQuery));
}

void AcceptingServer::serve()
{
    while (!m_stop) {
        // Waits a little at a time, so that the destructor is never kept waiting long.
        pollfd waiting{m_listening.get(), POLLIN, 0};
        // A timeout returns 0 and an error returns -1; both just loop back to check the stop flag.
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        platform::Descriptor peer(::accept4(m_listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer.isValid())
            continue;
        // Counted before the mode is looked at, so connections() counts both kept and reset
        // connections.
        ++m_connections;
        if (m_mode == Mode::Keep) {
            // m_kept is touched only on this thread until the destructor's join.
            m_kept.push_back(std::move(peer));
            continue;
        }
        // Closed with a linger time of zero, the connection ends with a reset.
        const linger now{1, 0};
        ::setsockopt(peer.get(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
}

} // namespace testsupport
