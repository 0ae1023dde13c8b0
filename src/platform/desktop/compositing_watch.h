#pragma once
// Whether the display composites see-through windows, followed while the program runs:
// compositing managers come and go during a session (a desktop's switch, a game suspending
// them), and each shaped window must change its ways on the spot.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

namespace platform {

class CompositingWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The application's one watch, made on first use as a child of the application object.
    static CompositingWatch* instance();

    // The last answer of translucentWindowsAvailable().
    bool composited() const { return m_composited; }
    // Asks again (after a change of the override, or of the compositing manager) and tells when
    // the answer changed.
    void recheck();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed(bool composited);

private:
    explicit CompositingWatch(QObject* parent);
    // Asks the X server to tell when the compositing manager's selection changes owner.
    void watchSelection();

    bool m_composited = true;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    uint8_t m_selectionNotify = 0; // the event code of XFixes' selection notify; 0 when not watched
};

} // namespace platform
