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
// cannot move windows (Wayland) only the fade runs; where it cannot animate at all, a plain show.
void growAndFadeIn(QWidget* w, const QRect& from);

// Each of these screens turns white at the same moment and fades back over `duration`. Missing
// screens are skipped. The overlays take no input and go away by themselves.
void flashScreens(const QList<QPointer<QScreen>>& screens, std::chrono::milliseconds duration);
// Object name of the flash's overlay windows.
inline constexpr const char* kFlashOverlayName = "kelvaraFlashOverlay";

} // namespace platform
