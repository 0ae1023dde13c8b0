#include "platform/base/clock.h"

#include <chrono>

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
    // Counted from the monotonic clock's own origin, so that a tick count of 0 (a "never") is
    // always long ago.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count() * 60 / 1000;
}

void setTickSource(std::function<int64_t()> s)
{
    source() = std::move(s);
}

} // namespace platform
