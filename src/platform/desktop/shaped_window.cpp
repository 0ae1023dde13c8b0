#include "platform/desktop/shaped_window.h"

#include "platform/desktop/compositing_watch.h"
#include "platform/desktop/x11.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

std::optional<bool>& translucencyOverride()
{
    static std::optional<bool> value;
    return value;
}

void overrideTranslucentWindows(std::optional<bool> available)
{
    translucencyOverride() = available;
    if (CompositingWatch* watch = CompositingWatch::instance())
        watch->recheck();
}

bool translucentWindowsAvailable()
{
    if (translucencyOverride())
        return *translucencyOverride();
    const QString platformName = QGuiApplication::platformName();
    if (platformName == QLatin1String("xcb")) {
        xcb_connection_t* connection = x11::connection();
        return connection && x11::compositingManagerRunning(connection);
    }
    // offscreen, minimal and Wayland always composite.
    return true;
}

ShapedWindow::ShapedWindow(QWidget* parent, Qt::WindowFlags extraFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | extraFlags)
{
    // A window's visual is chosen once, when it is made, so every shaped window gets one with
    // alpha, whether a compositor runs now or not. Without a compositor the X server shows such
    // a window's colours as they are, premultiplied, which is the picture laid on black: what an
    // opaque window painted black under the picture shows. Cut to shape, it looks the same.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
    CompositingWatch* watch = CompositingWatch::instance();
    m_alpha = watch ? watch->composited() : translucentWindowsAvailable();
    if (watch)
        connect(watch, &CompositingWatch::changed, this, &ShapedWindow::followCompositing);
}

bool ShapedWindow::makeTransparent()
{
    // Per-pixel alpha, or else a hard-edged window shape, is always possible on X11 (SHAPE) and
    // on every other Qt platform that honours QWidget::setMask.
    applyShape();
    return true;
}

void ShapedWindow::setShape(const Picture& pictureWithMask, Picture::Colours colours)
{
    m_image = pictureWithMask.isNull() ? QImage() : pictureWithMask.toArgb(colours);
    // The image's alpha comes from the mask alone (none: opaque), so the same mask on a picture
    // of the same size gives the same region.
    Picture picture = pictureWithMask;
    picture.normalise();
    if (picture.size() != m_regionPicture || !(picture.mask == m_regionMask)) {
        m_regionMask = picture.mask;
        m_regionPicture = picture.size();
        m_region.reset();
        m_deviceRegion.reset();
    }
    applyShape();
    update();
}

void ShapedWindow::clearShape()
{
    m_image = QImage();
    applyShape();
    update();
}

namespace {

// Pixels at least half opaque when the image is stretched over `size` pixels, as paintEvent
// draws it: whatever the image's own device pixel ratio, its pixels fill the window.
QRegion opaquePixels(const QImage& image, QSize size)
{
    const QImage scaled = image.size() == size ? image : image.scaled(size);
    const QImage bits = scaled.createAlphaMask(Qt::ThresholdAlphaDither | Qt::MonoOnly);
    return QRegion(QBitmap::fromImage(bits));
}

} // namespace

QRegion ShapedWindow::opaqueRegion() const
{
    if (m_image.isNull())
        return {};
    if (m_region && m_regionWindow == size())
        return *m_region;
    m_region = opaquePixels(m_image, size());
    m_regionWindow = size();
    return *m_region;
}

QRegion ShapedWindow::deviceRegion() const
{
    // The native window's size: the widget's times the ratio, rounded as Qt sizes it.
    const qreal ratio = devicePixelRatio();
    const QSize window(qRound(width() * ratio), qRound(height() * ratio));
    if (window == size())
        return opaqueRegion();
    if (m_image.isNull())
        return {};
    if (m_deviceRegion && m_deviceRegionWindow == window)
        return *m_deviceRegion;
    m_deviceRegion = opaquePixels(m_image, window);
    m_deviceRegionWindow = window;
    return *m_deviceRegion;
}

void ShapedWindow::followCompositing(bool composited)
{
    if (composited == m_alpha)
        return;
    m_alpha = composited;
    applyShape();
    update();
}

void ShapedWindow::applyShape()
{
    xcb_connection_t* connection = x11::connection();
    if (m_image.isNull()) {
        clearMask();
        if (connection) {
            applyNativeShape(m_bounding, x11::ShapeKind::Bounding, std::nullopt);
            applyNativeShape(m_input, x11::ShapeKind::Input, std::nullopt);
        }
        return;
    }
    // With a compositor the soft edges show, so the window keeps its whole square; without one
    // it is cut to shape. Either way the pointer passes through where the picture is clear.
    if (!connection) {
        if (m_alpha)
            clearMask();
        else
            setMask(opaqueRegion());
        return;
    }
    // A window not made yet gets its shapes when it is (Show, WinIdChange).
    if (internalWinId() == 0)
        return;
    const QRegion region = deviceRegion();
    // An empty bounding region would hide the window entirely; like an empty mask it leaves
    // the whole window instead.
    const bool whole = m_alpha || region.isEmpty();
    applyNativeShape(m_bounding, x11::ShapeKind::Bounding, whole ? std::nullopt : std::optional<QRegion>(region));
    applyNativeShape(m_input, x11::ShapeKind::Input, region);
}

void ShapedWindow::applyNativeShape(NativeShape& applied, x11::ShapeKind kind, const std::optional<QRegion>& region)
{
    xcb_connection_t* connection = x11::connection();
    const WId window = internalWinId();
    if (!connection || window == 0)
        return;
    if (window == applied.window && region == applied.region)
        return;
    x11::setShape(connection, xcb_window_t(window), kind, region);
    applied.window = window;
    applied.region = region;
}

bool ShapedWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Close && event->isAccepted())
        m_closed = true;
    else if (event->type() == QEvent::Show)
        m_closed = false;
    // A native window made or made again has no shapes yet; one on a screen of another scale
    // has other device pixels.
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange ||
        event->type() == QEvent::ScreenChangeInternal)
        applyShape();
    return handled;
}

bool ShapedWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // Some window managers (openbox) take a client's input shape into their frame only when it
    // changes while they manage the window, not when it was set before: it is set again once
    // the window is reparented into their frame and mapped.
    if (eventType == "xcb_generic_event_t" && m_input.window != 0 && m_input.window == internalWinId()) {
        const uint8_t type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY || type == XCB_MAP_NOTIFY) {
            m_input.window = 0;
            applyNativeShape(m_input, x11::ShapeKind::Input, std::optional<QRegion>(m_input.region));
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void ShapedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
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
    applyShape();
}

} // namespace platform
