#pragma once
// A loopback HTTP server for the tests of the HTTP client and of what uses it: it reads the
// request up to its empty line and then acts as told.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace testsupport {

class LoopbackServer : public QObject {
public:
    enum class Mode {
        Reply,       // sends the reply and closes
        CloseAtOnce, // closes without a word
        Silent,      // keeps the connection open and says nothing
        Endless,     // a status line, then a body that does not end (bounded at 8 MiB)
        Refused,     // listens on no port: connecting is refused
        ResetAtOnce, // resets each connection as soon as it has taken it, before the request
    };

    explicit LoopbackServer(Mode mode, QByteArray reply = {});

    // http://127.0.0.1:<port><pathAndQuery>
    QUrl url(const QString& pathAndQuery) const;

    // What the clients sent, up to the end of their requests at least, one after the other.
    QByteArray received;
    // Connections taken so far.
    int connections = 0;
    // Called as each connection is taken, before the server acts on it; may call answer().
    std::function<void()> onConnection;

    // How the server treats the connections it takes from now on.
    void answer(Mode mode, QByteArray reply = {});

private:
    void take(QTcpSocket* peer);
    void onRequestBytes(QTcpSocket* peer, QByteArray& request);

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_reply;
};

} // namespace testsupport
