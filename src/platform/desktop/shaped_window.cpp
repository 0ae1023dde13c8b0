#include "platform/desktop/shaped_window.h"

#include "platform/desktop/x11.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

namespace platform {

namespace {

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool xcbCompositorRunning()
{
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return false;
    const xcb_atom_t atom = x11::atom(connection, "_NET_WM_CM_S0", true);
    if (atom == XCB_ATOM_NONE)
        return false;
    const auto owner =
        x11::reply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr));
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
