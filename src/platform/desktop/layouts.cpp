/*
 * Turns each layout's fields into the entry list that layout::encode serialises, one entry per
 * field in a fixed order. Enum fields are widened to int32_t so they travel as Integer entries.
 * Each name must match a property of the target, or decoding rejects the whole list.
 */
#include "platform/desktop/layouts.h"

namespace platform::layout {

QByteArray WindowLayout::encode() const
{
    // layout::encode is qualified because a bare encode here would name this member function
    // itself.
    return layout::encode({
        {"Placement", int32_t(placement)},
        {"Width", width},
        {"Height", height},
        {"MinWidth", minWidth},
        {"MinHeight", minHeight},
        {"MaxWidth", maxWidth},
        {"MaxHeight", maxHeight},
        {"Frame", int32_t(frame)},
        {"Composite", composite},
        {"HasBackColor", hasBackColor},
        {"BackColor", backColor},
        {"Title", title},
        {"Visible", visible},
        {"FullScreen", fullScreen},
        {"MenuBarVisible", menuBarVisible},
        {"CloseButton", closeButton},
        {"Resizeable", resizeable},
        {"LiveResize", liveResize},
        {"MaximizeButton", maximizeButton},
        {"MinimizeButton", minimizeButton},
        {"MacProcID", macProcId},
    });
}

QByteArray ControlLayout::encode() const
{
    return layout::encode({
        {"Name", name},
        {"Index", index},
        {"Left", left},
        {"Top", top},
        {"Width", width},
        {"Height", height},
        {"LockLeft", lockLeft},
        {"LockTop", lockTop},
        {"LockRight", lockRight},
        {"LockBottom", lockBottom},
        {"TabPanelIndex", tabPanelIndex},
        {"TabIndex", tabIndex},
        {"Visible", visible},
        {"Enabled", enabled},
        {"TabStop", tabStop},
        {"AcceptFocus", acceptFocus},
        {"EraseBackground", eraseBackground},
        {"DoubleBuffer", doubleBuffer},
        {"HelpTag", helpTag},
        {"AutoDeactivate", autoDeactivate},
        {"UseFocusRing", useFocusRing},
        {"AcceptTabs", acceptTabs},
        {"InitialParent", initialParent},
    });
}

QByteArray TimerLayout::encode() const
{
    // A timer's list holds only these two Integer entries.
    return layout::encode({{"Mode", mode}, {"Period", period}});
}

} // namespace platform::layout
