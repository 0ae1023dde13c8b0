#pragma once
// Opens one TCP connection to a host, straight (no proxy), and hands it over as a socket
// descriptor. The host's addresses are tried in turn only while none of them has taken the
// connection: the next one is tried after a refusal, or when the address cannot be reached or
// used from here. Once a connection has been made, it is the outcome, even when the server
// resets it at once: no second connection is ever opened.
//
// Qt's QAbstractSocket does not keep that promise: when the server resets the connection before
// the socket has looked at it, Qt takes connect()'s ECONNRESET for "still connecting" and calls
// connect() again on the same socket, which opens a new connection, again and again while the
// server keeps resetting them. So the connecting is done here, and the socket gets the
// connection once it stands.

#include "platform/base/descriptor.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QHostInfo;
class QSocketNotifier;

namespace platform {

class TcpConnector : public QObject {
    Q_OBJECT

public:
    explicit TcpConnector(QObject* parent = nullptr);
    ~TcpConnector() override;

    // Looks the host up (an address in text form needs no lookup) and connects to its addresses
    // in the order the lookup gives them. Drops an attempt still under way. The outcome always
    // comes later, from the event loop: connected or failed, once.
    void connectToHost(const QString& host, quint16 port);
    void connectToAddresses(const QList<QHostAddress>& addresses, quint16 port);
    // Drops the attempt under way, or the connection not taken yet: nothing more is signalled.
    void abort();

    // After connected: the connection, for the caller to own from now on; -1 otherwise.
    int takeDescriptor() { return m_connection.release(); }

signals:
    void connected();
    void failed(const QString& reason);

private:
    void lookedUp(quint64 attempt, const QHostInfo& info);
    void tryNextAddress();
    void connectionSettled();
    void noteFailure(int error);
    void succeed();
    void fail(QString reason); // a copy: what it is given may be cleared by the failure it reports
    void stopWatching();

    QList<QHostAddress> m_addresses;
    quint16 m_port = 0;
    quint64 m_attempt = 0; // results of an earlier attempt are dropped
    int m_lookupId = -1;
    Descriptor m_connecting;
    Descriptor m_connection;
    QPointer<QSocketNotifier> m_writable; // child, while a connection is being made
    QHostAddress m_trying;
    QString m_lastReason;
};

} // namespace platform
