#pragma once
// The design data of windows, controls and timers as named values. Each layout encodes itself as
// the property list its target is laid out from, entries in the order such lists hold them, so a
// call site names what it sets (.resizeable = false) and leaves the rest at the defaults below,
// which are what a new window, control or timer has.

#include "platform/desktop/layout_list.h"
#include "platform/desktop/timer.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>

namespace platform::layout {

// Where a window first appears.
enum class Placement : int32_t { Default = 0, MainScreen = 2 };

// A window's frame kind.
enum class Frame : int32_t { Document = 0, MovableModal = 1, ModalDialog = 2 };

// Window definition of a plain window: no title bar, no frame.
inline constexpr int32_t kPlainWindowDefinition = 1104;

struct WindowLayout {
    Placement placement = Placement::Default;
    int32_t width = 0; // every window gives its size
    int32_t height = 0;
    int32_t minWidth = 64;
    int32_t minHeight = 64;
    int32_t maxWidth = 32000;
    int32_t maxHeight = 32000;
    Frame frame = Frame::Document;
    bool composite = false;
    bool hasBackColor = false;
    QColor backColor = QColor(255, 255, 255);
    QString title{};
    bool visible = true;
    bool fullScreen = false;
    bool menuBarVisible = true;
    bool closeButton = true;
    bool resizeable = true;
    bool liveResize = true;
    bool maximizeButton = true;
    bool minimizeButton = true;
    int32_t macProcId = 0;

    QByteArray encode() const;
};

// A control's common entries, then those of a canvas, the one control class laid out from lists.
struct ControlLayout {
    QString name{};
    int32_t index = INT32_MIN; // not part of a control array
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool lockLeft = false;
    bool lockTop = false;
    bool lockRight = false;
    bool lockBottom = false;
    int32_t tabPanelIndex = 0;
    int32_t tabIndex = 0;
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool acceptFocus = false;
    bool eraseBackground = true;
    bool doubleBuffer = false;
    QString helpTag{};
    bool autoDeactivate = true;
    bool useFocusRing = true;
    bool acceptTabs = false;
    QString initialParent{};

    QByteArray encode() const;
};

struct TimerLayout {
    int32_t mode = Timer::ModeOff;
    int32_t period = 1000;

    QByteArray encode() const;
};

} // namespace platform::layout
