#pragma once
// The property sets that layout lists are applied to: a window's and a control's. Each wraps a
// QWidget and carries the properties by the names the lists use, forwarding those that mean
// something on Qt to the widget and keeping the others as plain values, which start as a default
// layout's.

#include "platform/desktop/layout_list.h"
#include "platform/desktop/layouts.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform::layout {

class WindowProperties : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Placement MEMBER Placement)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(int MinWidth MEMBER MinWidth)
    Q_PROPERTY(int MinHeight MEMBER MinHeight)
    Q_PROPERTY(int MaxWidth MEMBER MaxWidth)
    Q_PROPERTY(int MaxHeight MEMBER MaxHeight)
    Q_PROPERTY(int Frame MEMBER Frame)
    Q_PROPERTY(bool Composite MEMBER Composite)
    Q_PROPERTY(bool HasBackColor MEMBER HasBackColor)
    Q_PROPERTY(QColor BackColor MEMBER BackColor)
    Q_PROPERTY(QString Title READ title WRITE setTitle)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool FullScreen MEMBER FullScreen)
    Q_PROPERTY(bool MenuBarVisible MEMBER MenuBarVisible)
    Q_PROPERTY(bool CloseButton MEMBER CloseButton)
    Q_PROPERTY(bool Resizeable MEMBER Resizeable)
    Q_PROPERTY(bool LiveResize MEMBER LiveResize)
    Q_PROPERTY(bool MaximizeButton MEMBER MaximizeButton)
    Q_PROPERTY(bool MinimizeButton MEMBER MinimizeButton)
    Q_PROPERTY(int MacProcID MEMBER MacProcID)

public:
    explicit WindowProperties(QWidget* window);

    int Placement = int(defaults().placement);
    int MinWidth = defaults().minWidth, MinHeight = defaults().minHeight;
    int MaxWidth = defaults().maxWidth, MaxHeight = defaults().maxHeight;
    int Frame = int(defaults().frame);
    bool Composite = defaults().composite;
    bool HasBackColor = defaults().hasBackColor;
    QColor BackColor = defaults().backColor;
    bool Visible = defaults().visible;
    bool FullScreen = defaults().fullScreen;
    bool MenuBarVisible = defaults().menuBarVisible;
    bool CloseButton = defaults().closeButton;
    bool Resizeable = defaults().resizeable;
    bool LiveResize = defaults().liveResize;
    bool MaximizeButton = defaults().maximizeButton;
    bool MinimizeButton = defaults().minimizeButton;
    int MacProcID = defaults().macProcId;

    int width() const;
    void setWidth(int w);
    int height() const;
    void setHeight(int h);
    QString title() const;
    void setTitle(const QString& t);

    // Applies the list, then what it says about size limits and placement. Visible is left to
    // the caller (windows are shown by their owners).
    bool applyList(const QByteArray& list);

private:
    static const WindowLayout& defaults();

    QPointer<QWidget> m_window;
};

class ControlProperties : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(int Index MEMBER Index)
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(bool LockLeft MEMBER LockLeft)
    Q_PROPERTY(bool LockTop MEMBER LockTop)
    Q_PROPERTY(bool LockRight MEMBER LockRight)
    Q_PROPERTY(bool LockBottom MEMBER LockBottom)
    Q_PROPERTY(int TabPanelIndex MEMBER TabPanelIndex)
    Q_PROPERTY(int TabIndex MEMBER TabIndex)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
    Q_PROPERTY(bool TabStop MEMBER TabStop)
    Q_PROPERTY(bool AcceptFocus MEMBER AcceptFocus)
    Q_PROPERTY(bool AcceptTabs MEMBER AcceptTabs)
    Q_PROPERTY(bool EraseBackground MEMBER EraseBackground)
    Q_PROPERTY(bool DoubleBuffer MEMBER DoubleBuffer)
    Q_PROPERTY(bool AutoDeactivate MEMBER AutoDeactivate)
    Q_PROPERTY(bool UseFocusRing MEMBER UseFocusRing)
    Q_PROPERTY(QString HelpTag READ helpTag WRITE setHelpTag)
    Q_PROPERTY(QString InitialParent MEMBER InitialParent)

public:
    explicit ControlProperties(QWidget* control);

    int Index = defaults().index;
    bool LockLeft = defaults().lockLeft, LockTop = defaults().lockTop;
    bool LockRight = defaults().lockRight, LockBottom = defaults().lockBottom;
    int TabPanelIndex = defaults().tabPanelIndex;
    int TabIndex = defaults().tabIndex;
    bool TabStop = defaults().tabStop;
    bool AcceptFocus = defaults().acceptFocus;
    bool AcceptTabs = defaults().acceptTabs;
    bool EraseBackground = defaults().eraseBackground;
    bool DoubleBuffer = defaults().doubleBuffer;
    bool AutoDeactivate = defaults().autoDeactivate;
    bool UseFocusRing = defaults().useFocusRing;
    QString InitialParent = defaults().initialParent;

    QString name() const;
    void setName(const QString& n);
    int left() const;
    void setLeft(int v);
    int top() const;
    void setTop(int v);
    int width() const;
    void setWidth(int v);
    int height() const;
    void setHeight(int v);
    bool visible() const { return m_visible; }
    void setVisible(bool v);
    bool enabled() const;
    void setEnabled(bool v);
    QString helpTag() const;
    void setHelpTag(const QString& t);

private:
    static const ControlLayout& defaults();

    QPointer<QWidget> m_control;
    bool m_visible = defaults().visible;
};

// Lay a window, a control or a timer out from its layout: the list the layout encodes to, applied
// through the target's properties. False when the target cannot take the list.
bool apply(QWidget* window, const WindowLayout& layout);
bool apply(QWidget* control, const ControlLayout& layout);
bool apply(Timer* timer, const TimerLayout& layout);

} // namespace platform::layout
