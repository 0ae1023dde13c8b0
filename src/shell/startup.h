#pragma once
// The start-up sequence that brings the program from launch to idle behind the splash.

#include <functional>

namespace globalsData {
// The start-up sequence. Its message boxes run the event loop; when cutShort answers true after
// one (the session ended meanwhile), the sequence stops there. True when it has read the
// preference file, so that the settings in force are the user's.
bool INITALL(const std::function<bool()>& cutShort);
} // namespace globalsData
