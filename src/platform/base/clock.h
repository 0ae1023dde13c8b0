#pragma once
// Ticks: sixtieths of a second from a monotonic clock. Tests may replace the source.

#include <cstdint>
#include <functional>

namespace platform {

int64_t ticks();
// Installs another tick source (tests); an empty function restores the monotonic clock.
void setTickSource(std::function<int64_t()> source);

} // namespace platform
