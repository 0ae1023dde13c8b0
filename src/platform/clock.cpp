/*
 * Counts sixtieths of a second from the first call that finds no source, unless a source set
 * through setTickSource answers instead.
 */
#include "platform/clock.h"

#include <QElapsedTimer>

namespace platform {

namespace {
std::function<int64_t()>& source()
{
    static std::function<int64_t()> s;
    return s;
}
} // namespace

int64_t ticks()
{
    if (source())
        return source()();
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // For example, 1500 ms elapsed gives 1500 * 60 / 1000 = 90 ticks.
    return clock.elapsed() * 60 / 1000;
}

void setTickSource(std::function<int64_t()> s)
{
    source() = std::move(s);
}

} // namespace platform
