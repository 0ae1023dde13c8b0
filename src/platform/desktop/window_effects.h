#pragma once
// The two window effects of the program: a window that grows and fades in out of a small
// rectangle when it first shows, and a white flash of whole screens.

#include <QList>
#include <QPointer>
#include <QRect>

#include <chrono>

class QScreen;
class QWidget;

namespace platform {

// Shows w growing out of `from` to its own geometry while it fades in. Where the window system
// cannot move windows (Wayland) the window does not grow, and where it cannot set their opacity
// (all but X11) it does not fade; where it can do neither, a plain show.
void growAndFadeIn(QWidget* w, const QRect& from);

// Each of these screens turns white at the same moment and fades back over `duration` (where the
// window system cannot fade windows, stays white that long). Missing screens are skipped. The
// overlays take no input and go away by themselves.
void flashScreens(const QList<QPointer<QScreen>>& screens, std::chrono::milliseconds duration);
// Object name of the flash's overlay windows.
inline constexpr const char* kFlashOverlayName = "kelvaraFlashOverlay";

} // namespace platform
