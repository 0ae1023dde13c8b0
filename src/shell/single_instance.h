#pragma once
// One Kelvara per user configuration: a second launch (for example "Open with Kelvara" from the
// file manager) hands its photos to the running program over a local socket and ends.

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance();

    // True when another Kelvara took the documents (even none): this process should end.
    bool forwardToRunning(const QStringList& documents);
    // Starts answering later launches.
    void listen();
    QString serverName() const { return m_name; }

signals:
    void documentsReceived(const QStringList& paths);

private:
    QString m_name;
    QLocalServer m_server;
};
