#include "engine/gui_handoff.h"

#include <QCoreApplication>

#include <condition_variable>

// One step handed over. It outlives the hand-over when a step ends its own owner: the GUI side
// then only marks it done.
struct GuiHandoff::Step {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable changed;
    bool taken = false; // the GUI thread has begun it
    bool done = false;
    bool cancelled = false;
};

GuiHandoff::GuiHandoff()
{
    connect(this, &GuiHandoff::knocked, this, &GuiHandoff::runHandedStep, Qt::QueuedConnection);
}

GuiHandoff::~GuiHandoff()
{
    close();
}

bool GuiHandoff::run(std::function<void()> work)
{
    // Without an application object no event loop will ever take the step.
    if (!QCoreApplication::instance())
        return false;
    auto step = std::make_shared<Step>();
    step->work = std::move(work);
    {
        // Under the same lock as close(): either this sees the close, or close() sees this step.
        std::lock_guard guard(m_lock);
        if (m_closed)
            return false;
        m_current = step;
    }
    emit knocked(QPrivateSignal());
    bool ran = false;
    {
        std::unique_lock wait(step->lock);
        step->changed.wait(wait, [&] { return step->done || step->cancelled; });
        ran = step->done && !step->cancelled;
    }
    std::lock_guard guard(m_lock);
    m_current.reset();
    return ran && !m_closed;
}

void GuiHandoff::runHandedStep()
{
    std::shared_ptr<Step> step;
    {
        std::lock_guard guard(m_lock);
        step = m_current;
    }
    if (!step)
        return;
    {
        std::lock_guard guard(step->lock);
        if (step->taken || step->cancelled)
            return;
        step->taken = true;
    }
    step->work();
    // The step may have closed this hand-over, or ended its owner and with it this object: only
    // the step itself is touched from here on.
    std::lock_guard guard(step->lock);
    step->done = true;
    step->changed.notify_all();
}

void GuiHandoff::close()
{
    std::lock_guard guard(m_lock);
    m_closed = true;
    if (m_current) {
        std::lock_guard stepGuard(m_current->lock);
        m_current->cancelled = true;
        m_current->changed.notify_all();
    }
}

bool GuiHandoff::isClosed() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}
