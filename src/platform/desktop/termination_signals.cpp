/*
 * Carries SIGTERM and SIGHUP onto the event loop: the handler writes each signal's number as one
 * byte into a non-blocking pipe, and a read notifier drains it, emitting received per byte.
 * Handlers go in only once the pipe exists, and come out before the pipe closes.
 */
#include "platform/desktop/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Stays -1 while no pipe exists, so the handler then writes nothing.
std::atomic<int> g_writeEnd{-1};
// Lock-free, so loading it inside the handler is async-signal-safe.
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: one write, errno kept for the interrupted code.
void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        // A full pipe already holds a signal for the event loop: nothing is lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = ends[0];
    m_write = ends[1];
    g_writeEnd.store(m_write);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_previousTerm) != 0)
        return;
    if (::sigaction(SIGHUP, &action, &m_previousHup) != 0) {
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        return;
    }
    m_notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    // Set only when both handlers were installed, so only then are the previous ones put back.
    if (m_notifier) {
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        ::sigaction(SIGHUP, &m_previousHup, nullptr);
    }
    g_writeEnd.store(-1);
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop stops once the pipe is empty.
    while (::read(m_read, &byte, 1) == 1)
        emit received(int(byte));
}

} // namespace platform
