#pragma once
// A loopback HTTP server for the tests of the HTTP client and of what uses it: it reads the
// request up to its empty line and then acts as told.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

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
    };

    explicit LoopbackServer(Mode mode, QByteArray reply = {});

    // http://127.0.0.1:<port><pathAndQuery>
    QUrl url(const QString& pathAndQuery) const;

    // What the client sent, up to the end of its request at least.
    QByteArray received;

private:
    void onRequestBytes(QTcpSocket* peer);

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_reply;
};

} // namespace testsupport
