#pragma once
// A TCP server on a thread of its own that takes each connection the moment the system hands it
// over, and then resets it or keeps it open without a word, counting the connections. On its
// own thread it acts before the client's event loop has looked at its socket again: the client
// finds its connection already reset while it may still take itself for connecting.

#include "platform/base/descriptor.h"

#include <QHostAddress>
#include <QUrl>

#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class AcceptingServer {
public:
    enum class Mode {
        Reset, // a reset right after taking the connection
        Keep,  // the connection stays open, silent, until the server goes
    };

    // Listens on address and port (a free port when 0); isListening() says whether it could.
    explicit AcceptingServer(Mode mode, const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    ~AcceptingServer();
    AcceptingServer(const AcceptingServer&) = delete;
    AcceptingServer& operator=(const AcceptingServer&) = delete;

    bool isListening() const { return m_listening.isValid(); }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    // http://<address>:<port><pathAndQuery>
    QUrl url(const QString& pathAndQuery) const;

private:
    void serve();

    Mode m_mode;
    QHostAddress m_address;
    quint16 m_port = 0;
    platform::Descriptor m_listening;
    std::vector<platform::Descriptor> m_kept; // the serving thread's
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace testsupport
