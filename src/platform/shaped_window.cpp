/*
 * Shows a picture in a frameless top-level window whose transparent parts are see-through, either
 * by per-pixel alpha when the platform supports it or by a one-bit window mask. makeTransparent
 * picks the mode and stores it in m_alpha. setShape and resizeEvent then rebuild the mask only in
 * mask mode, while paintEvent always stretches the picture over the whole window. setShape relies
 * on m_alpha as makeTransparent last set it.
 */
#include "platform/shaped_window.h"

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

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool xcbCompositorRunning()
{
    // No application, no X11 interface or no connection each count as no compositor.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S0";
    // With only_if_exists set the atom is not created; an unknown name comes back as
    // XCB_ATOM_NONE, read as no compositor.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData());
    // xcb replies are allocated with malloc and must be freed, and unique_ptr does so on every
    // return.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool translucentWindowsAvailable()
{
    const QString platformName = QGuiApplication::platformName();
    // These platforms and any unlisted one count as translucent without a check; only xcb asks for
    // a compositor.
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
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
}

bool ShapedWindow::makeTransparent()
{
    // The call always succeeds, because without alpha it falls back to a hard shape.
    m_alpha = translucentWindowsAvailable();
    // Without per-pixel alpha a hard-edged window shape is always possible on X11 (SHAPE) and
    // on every other Qt platform that honours QWidget::setMask.
    if (!m_alpha)
        updateHardShape();
    return true;
}

void ShapedWindow::setShape(const Picture& pictureWithMask)
{
    m_image = pictureWithMask.isNull() ? QImage() : pictureWithMask.toArgb();
    if (!m_alpha)
        updateHardShape();
    update();
}

void ShapedWindow::clearShape()
{
    // With no image the window paints fully transparent, and clearMask removes any hard shape in
    // either mode.
    m_image = QImage();
    clearMask();
    update();
}

void ShapedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode writes transparent pixels outright instead of blending, so each paint starts
    // from an empty window.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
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
    const QImage alpha = scaled.convertToFormat(QImage::Format_Alpha8);
    QImage bits(alpha.size(), QImage::Format_Mono);
    bits.fill(0);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* a = alpha.constScanLine(y);
        for (int x = 0; x < alpha.width(); ++x)
            if (a[x] >= 128)
                bits.setPixel(x, y, 1);
    }
    setMask(QBitmap::fromImage(bits));
}

} // namespace platform
