/*
 * Implements the property wrappers that layout lists are applied to, and the apply functions that
 * drive them. Each apply builds a temporary WindowProperties or ControlProperties around the
 * widget, encodes the layout to a list and hands it to the list reader, which sets each named
 * property through these setters or the plain members. The timer gets the list directly as a
 * QObject. Widgets are held by QPointer, so once a widget is gone its setters do nothing and its
 * getters return 0, false or an empty string.
 */
#include "platform/desktop/layout_targets.h"

#include "platform/desktop/layout_list.h"

namespace platform::layout {

const WindowLayout& WindowProperties::defaults()
{
    // One default-constructed WindowLayout is shared by every wrapper, and the header's member
    // initialisers take their starting values from it.
    static const WindowLayout fresh;
    return fresh;
}

WindowProperties::WindowProperties(QWidget* window) : QObject(window), m_window(window)
{
}

int WindowProperties::width() const
{
    return m_window ? m_window->width() : 0;
}
void WindowProperties::setWidth(int w)
{
    if (m_window)
        m_window->resize(w, m_window->height());
}
int WindowProperties::height() const
{
    return m_window ? m_window->height() : 0;
}
void WindowProperties::setHeight(int h)
{
    if (m_window)
        m_window->resize(m_window->width(), h);
}
QString WindowProperties::title() const
{
    return m_window ? m_window->windowTitle() : QString();
}
void WindowProperties::setTitle(const QString& t)
{
    if (m_window)
        m_window->setWindowTitle(t);
}

bool WindowProperties::applyList(const QByteArray& list)
{
    // The list sets Resizeable and the Min/Max members before anything here reads them. A list
    // that fails to decode sets nothing, so the window's limits stay untouched. A widget destroyed
    // meanwhile also gives false.
    if (!apply(this, list) || !m_window)
        return false;
    if (Resizeable) {
        m_window->setMinimumSize(MinWidth, MinHeight);
        m_window->setMaximumSize(MaxWidth, MaxHeight);
    } else {
        // A window that may not be resized is pinned to the size the list's Width and Height just
        // gave it. For example, 400 by 300 stays 400 by 300, whatever MinWidth and MaxWidth say.
        m_window->setFixedSize(m_window->size());
    }
    return true;
}

const ControlLayout& ControlProperties::defaults()
{
    static const ControlLayout fresh;
    return fresh;
}

ControlProperties::ControlProperties(QWidget* control) : QObject(control), m_control(control)
{
}

QString ControlProperties::name() const
{
    return m_control ? m_control->objectName() : QString();
}
void ControlProperties::setName(const QString& n)
{
    if (m_control)
        m_control->setObjectName(n);
}
int ControlProperties::left() const
{
    return m_control ? m_control->x() : 0;
}
void ControlProperties::setLeft(int v)
{
    if (m_control)
        m_control->move(v, m_control->y());
}
int ControlProperties::top() const
{
    return m_control ? m_control->y() : 0;
}
void ControlProperties::setTop(int v)
{
    if (m_control)
        m_control->move(m_control->x(), v);
}
int ControlProperties::width() const
{
    return m_control ? m_control->width() : 0;
}
void ControlProperties::setWidth(int v)
{
    if (m_control)
        m_control->resize(v, m_control->height());
}
int ControlProperties::height() const
{
    return m_control ? m_control->height() : 0;
}
void ControlProperties::setHeight(int v)
{
    if (m_control)
        m_control->resize(m_control->width(), v);
}
void ControlProperties::setVisible(bool v)
{
    // The value is kept in m_visible as well as forwarded, so visible() returns what was last set
    // rather than reading it back from the widget.
    m_visible = v;
    if (m_control)
        m_control->setVisible(v);
}
bool ControlProperties::enabled() const
{
    return m_control && m_control->isEnabled();
}
void ControlProperties::setEnabled(bool v)
{
    if (m_control)
        m_control->setEnabled(v);
}
QString ControlProperties::helpTag() const
{
    return m_control ? m_control->toolTip() : QString();
}
void ControlProperties::setHelpTag(const QString& t)
{
    if (m_control)
        m_control->setToolTip(t);
}

bool apply(QWidget* window, const WindowLayout& layout)
{
    // props is a child of the window only for this call. Its destructor at the end removes it from
    // the window's children again.
    WindowProperties props(window);
    return props.applyList(layout.encode());
}

bool apply(QWidget* control, const ControlLayout& layout)
{
    ControlProperties props(control);
    return apply(&props, layout.encode());
}

bool apply(Timer* timer, const TimerLayout& layout)
{
    // The list goes straight to the timer, so it must have properties named Mode and Period.
    // Otherwise decoding fails and nothing is set.
    return apply(static_cast<QObject*>(timer), layout.encode());
}

} // namespace platform::layout
