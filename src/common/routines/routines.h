#pragma once
// Small routines the subsystems share: the name stem of a saved print, the transition with which
// a print window appears, the white flash of every screen, bringing all windows to the front and
// the donation page.

#include <QRect>
#include <QString>
#include <QUrl>

class QWidget;

namespace globals {

// The name without a 3- or 4-character extension; any other name unchanged.
QString extractFilename(const QString& name);

// The transition rectangle as the window system took it: four signed 16-bit values.
struct TransitionRect {
    qint16 top = 0;
    qint16 left = 0;
    qint16 bottom = 0;
    qint16 right = 0;
    friend bool operator==(const TransitionRect&, const TransitionRect&) = default;
};
TransitionRect transitionRect(int x, int y, int height, int width);

// Shows w growing and fading in out of the rectangle at (x, y) of the given size. Where the
// window system cannot animate it, a plain show. effect and action name the kind of transition
// (genie, show) and are kept for the callers' sake.
void effectWindow(QWidget* w, int x, int y, int height, int width, int effect, int action);

// Every screen of the display list turns white at once and fades back over about 3.3 s.
void doFlashEffect();

// Shows and raises each of the program's windows except the About window (titled "about") and
// shaped windows with nothing to show yet (print windows whose picture is not ready). Menu bar,
// popups and the flash's overlays are not windows in this sense.
void BringToFrontAllWindows();

// The donation page, and opening it in the browser.
QUrl donationUrl();
void goPaypal();

} // namespace globals
