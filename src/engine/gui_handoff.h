#pragma once
// Runs a worker thread's steps on the GUI thread, one at a time, the worker waiting for each. The
// GUI thread can close the hand-over: a step not yet begun then never runs, and a worker waiting
// for one, even for the step that is running, is let go.
//
// Everything the two threads share passes under this object's own locks: the step, whether it
// ran, whether the hand-over is closed. Qt's event queue carries only a knock (a queued signal
// that holds nothing), which tells the GUI thread to look. So no data depends on Qt's internal
// locking to reach the other thread, and the thread checks see every hand-over. (A lambda posted
// with QMetaObject::invokeMethod would be built by the worker and read by the GUI thread with only
// Qt's unchecked queue between them.)
//
// A close lets the worker go while a step already begun still runs on the GUI thread. A step that
// may run the event loop (a message the user answers), where the GUI thread can close, owns what
// it uses; only a step that returns without it may reach into the worker's stack.

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

class GuiHandoff : public QObject {
    Q_OBJECT
public:
    // Made on the GUI thread, whose event loop runs the steps.
    GuiHandoff();
    // Closes. The worker must have ended by then: it still reads this object on its way out.
    ~GuiHandoff() override;
    GuiHandoff(const GuiHandoff&) = delete;
    GuiHandoff& operator=(const GuiHandoff&) = delete;

    // Worker thread: runs step on the GUI thread and returns once it has run (true). False when
    // the hand-over is or gets closed: the step then does not run, or its end is not awaited.
    bool run(std::function<void()> step);
    // Any thread: no further step runs, and a waiting worker returns.
    void close();
    bool isClosed() const;

signals:
    void knocked(QPrivateSignal);

private:
    struct Step;
    // GUI thread, on the knock: runs the step handed over, if it is still wanted.
    void runHandedStep();

    mutable std::mutex m_lock;
    bool m_closed = false;
    std::shared_ptr<Step> m_current; // handed over and not yet over
};
