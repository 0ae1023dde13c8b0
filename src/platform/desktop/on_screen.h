#pragma once
// Getting a window onto the screen while the event loop does not run yet (the start-up splash:
// start-up holds the loop until it ends, and its status texts must show as they come).

#include <chrono>

class QWidget;

namespace platform {

// Shows the top-level window and handles events (all but user input) until the window system has
// exposed it and it has painted, for at most limit. From then on a repaint() reaches the screen at
// once. False when it was not exposed in time (it then shows whenever the event loop gets to it).
// Whatever else is due runs meanwhile too: timers, sockets, queued calls. The caller must be ready
// for them.
bool showOnScreen(QWidget* window, std::chrono::milliseconds limit);

} // namespace platform
