#include "platform/desktop/timer.h"

#include <algorithm>

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A single-shot timer turns itself off before its action, as the mode says.
        if (m_mode == ModeSingle)
            m_mode = ModeOff;
        emit action();
    });
}

void Timer::setMode(int mode)
{
    m_mode = std::clamp(mode, int(ModeOff), int(ModeMultiple));
    restart();
}

void Timer::setPeriod(int milliseconds)
{
    m_period = std::max(0, milliseconds);
    restart();
}

void Timer::restart()
{
    m_timer.stop();
    if (m_mode == ModeOff)
        return;
    m_timer.setSingleShot(m_mode == ModeSingle);
    m_timer.start(m_period);
}

} // namespace platform
