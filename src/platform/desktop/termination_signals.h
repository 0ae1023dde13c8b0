#pragma once
// SIGTERM and SIGHUP, the ways a session ends a program (logout, a closed terminal or remote
// session), delivered as a Qt signal on the event loop. The Unix handler only writes the signal's
// number into a pipe; a socket notifier reads it on the GUI thread, where the program can close
// properly. One instance at a time; it puts the previous handlers back when it goes.

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the signals then keep their
    // previous handling).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPending();

    int m_read = -1;
    int m_write = -1;
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousHup {};
};

} // namespace platform
