#pragma once
// A small HTTP/1.0 client over a TCP socket. It sends a bodiless POST with a fixed set of
// header lines, reads the reply until the server closes the connection and hands over status,
// headers and body on the event loop. It connects once per request: a connection the server
// resets is a failure, never a reason to connect again. The reply comes from outside, so the
// client reads a bounded amount of it and gives up after a deadline; neither failure shows
// anything.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

class QTcpSocket;

namespace platform {

class TcpConnector;

// Reply header lines in the order received; names compare without letter case.
struct InternetHeaders {
    QList<std::pair<QString, QString>> lines;

    // The value of the first line of that name; empty when there is none.
    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    int count() const { return int(lines.size()); }
};

enum class HttpFailure {
    NoHost,           // the address names no host
    ConnectionFailed, // lookup failed, refused, reset before any reply
    TimedOut,         // no complete reply within the time limit
    ReplyTooLarge,    // more than MaxReplyBytes arrived
    BadReply,         // no reply at all, not an HTTP reply, or one cut short
};

// A reply as parsed from the bytes the server sent before closing.
struct HttpReply {
    int status = 0;
    InternetHeaders headers;
    QByteArray body;
};

class HTTPSocket : public QObject {
    Q_OBJECT

public:
    // Whole reply (status line, headers and body) read at most; a longer one is a failure.
    static constexpr qint64 MaxReplyBytes = 64 * 1024;
    static constexpr int DefaultTimeoutMs = 30000;

    explicit HTTPSocket(QObject* parent = nullptr);
    ~HTTPSocket() override;

    // Kept for the callers that set it: Qt's sockets never block the event loop, so there is
    // nothing to yield to.
    bool Yield = false;

    // Sends the request to the address's host and port (80 when none). A request still running
    // is dropped silently. The outcome arrives later, as pageReceived or error.
    void Post(const QUrl& url);

    // Time from Post to the end of the reply before the request is given up.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }

    // The address of the current or last request.
    QUrl url() const { return m_url; }
    bool isBusy() const { return m_busy; }

    // The exact bytes sent for a POST to this address.
    static QByteArray requestBytes(const QUrl& url);
    // Splits a complete reply; nothing when it is not an HTTP reply.
    static std::optional<HttpReply> parseReply(const QByteArray& raw);

signals:
    void pageReceived(const QString& url, int httpStatus, const platform::InternetHeaders& headers,
                      const QByteArray& content);
    void error(platform::HttpFailure failure, const QString& detail);

private:
    void readAvailable();
    void remoteClosed();
    void fail(HttpFailure failure, const QString& detail);
    void stopSocket();

    QTcpSocket* m_socket = nullptr;      // child
    TcpConnector* m_connector = nullptr; // child: makes the one connection the socket then takes
    QTimer m_deadline;
    QUrl m_url;
    QByteArray m_received;
    int m_timeoutMs = DefaultTimeoutMs;
    quint64 m_serial = 0; // outcomes of an earlier Post are dropped
    bool m_busy = false;
};

} // namespace platform
