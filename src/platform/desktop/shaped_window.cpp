#include "platform/desktop/shaped_window.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

xcb_connection_t* xcbConnection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t xcbAtom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool xcbCompositorRunning()
{
    xcb_connection_t* connection = xcbConnection();
    if (!connection)
        return false;
    const xcb_atom_t atom = xcbAtom(connection, "_NET_WM_CM_S0", true);
    if (atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection, atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

std::optional<bool>& translucencyOverride()
{
    static std::optional<bool> value;
    return value;
}

void overrideTranslucentWindows(std::optional<bool> available)
{
    translucencyOverride() = available;
}

bool translucentWindowsAvailable()
{
    if (translucencyOverride())
        return *translucencyOverride();
    const QString platformName = QGuiApplication::platformName();
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal") ||
        platformName.startsWith(QLatin1String("wayland")))
        return true;
    if (platformName == QLatin1String("xcb")) {
        return xcbCompositorRunning();
    }
    return true;
}

void setVisibleOnAllDesktops(QWidget* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t* connection = xcbConnection();
    if (!connection)
        return;
    const xcb_atom_t desktop = xcbAtom(connection, "_NET_WM_DESKTOP", false);
    if (desktop == XCB_ATOM_NONE)
        return;
    const uint32_t all = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), desktop, XCB_ATOM_CARDINAL,
                        32, 1, &all);
    xcb_flush(connection);
}

ShapedWindow::ShapedWindow(QWidget* parent, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | extraFlags)
{
    // Per-pixel alpha only where something composites it; otherwise an ordinary window cut to
    // shape, since an uncomposited see-through window shows garbage where it should be clear.
    m_alpha = translucentWindowsAvailable();
    setAttribute(Qt::WA_TranslucentBackground, m_alpha);
    setAttribute(Qt::WA_NoSystemBackground, m_alpha);
    setAutoFillBackground(false);
}

bool ShapedWindow::makeTransparent()
{
    // Without per-pixel alpha a hard-edged window shape is always possible on X11 (SHAPE) and
    // on every other Qt platform that honours QWidget::setMask.
    if (!m_alpha)
        updateHardShape();
    return true;
}

void ShapedWindow::setShape(const Picture& pictureWithMask, Picture::Colours colours)
{
    m_image = pictureWithMask.isNull() ? QImage() : pictureWithMask.toArgb(colours);
    if (!m_alpha)
        updateHardShape();
    update();
}

void ShapedWindow::clearShape()
{
    m_image = QImage();
    clearMask();
    update();
}

bool ShapedWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Close && event->isAccepted())
        m_closed = true;
    else if (event->type() == QEvent::Show)
        m_closed = false;
    return handled;
}

void ShapedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), m_alpha ? QColor(Qt::transparent) : QColor(Qt::black));
    if (m_image.isNull())
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), m_image);
}

void ShapedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_alpha)
        updateHardShape();
}

void ShapedWindow::updateHardShape()
{
    if (m_image.isNull()) {
        clearMask();
        return;
    }
    // Pixels at least half opaque belong to the window.
    const QImage scaled = m_image.size() == size() ? m_image : m_image.scaled(size());
    const QImage bits = scaled.createAlphaMask(Qt::ThresholdAlphaDither | Qt::MonoOnly);
    setMask(QBitmap::fromImage(bits));
}

} // namespace platform
