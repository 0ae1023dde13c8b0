#pragma once
// A window cut to the shape of a picture: frameless, see-through, painting its picture through
// the picture's mask (black shows, white hides, greys show partly). With a compositing window
// manager the mask becomes per-pixel alpha and the window takes the pointer only where the
// picture is at least half opaque; without one the window is cut to that same part (a hard
// edge). It follows a compositing manager that comes or goes while it lives. Main window,
// About window and print windows use it.

#include "platform/picture/picture.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace platform {

namespace x11 {
enum class ShapeKind;
}

class ShapedWindow : public QWidget {
    Q_OBJECT
public:
    explicit ShapedWindow(QWidget* parent = nullptr, Qt::WindowFlags extraFlags = {});

    // Asks for transparency (MakeTransparent). False only when neither per-pixel alpha nor a
    // window shape is available on this display.
    bool makeTransparent();
    // Sets the picture shown through its mask (CGCreateImage) and repaints. A picture without
    // mask shows whole. A null picture shows nothing. `colours` says whether the picture's edge
    // colours are its own or were laid on black by the mask already.
    void setShape(const Picture& pictureWithMask, Picture::Colours colours = Picture::Colours::Own);
    void clearShape();
    bool hasShape() const { return !m_image.isNull(); }
    // The ARGB image painted (alpha = 255 - mask), scaled to the window.
    const QImage& shapeImage() const { return m_image; }
    // Soft edges through per-pixel alpha (a compositor runs), rather than a hard-edged shape.
    bool usesAlpha() const { return m_alpha; }
    // The part of the window where the picture is at least half opaque: the window's shape
    // without a compositor, and where it takes the pointer in either case. Empty without picture.
    // In the widget's pixels; on X the shapes are made the same way in the server's pixels,
    // which are finer where the screen is scaled.
    QRegion opaqueRegion() const;
    // Closed (and not shown again since): the window is finished with, though the object lives on.
    bool isClosed() const { return m_closed; }

protected:
    bool event(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A shape as last set on a native window, which may have been made again since.
    struct NativeShape {
        WId window = 0;
        std::optional<QRegion> region;
    };

    void followCompositing(bool composited);
    void applyShape();
    // The opaque region in the X server's pixels, over the window's size in those pixels.
    QRegion deviceRegion() const;
    void applyNativeShape(NativeShape& applied, x11::ShapeKind kind, const std::optional<QRegion>& region);

    QImage m_image;
    bool m_alpha = true;
    bool m_closed = false;

    // What the opaque region was made from: the picture's mask (null: opaque throughout) and
    // size, and the window's size (in device pixels for the device region). A print's 400 frames
    // share one mask, so the region is made once per print rather than once per frame.
    QImage m_regionMask;
    QSize m_regionPicture;
    mutable QSize m_regionWindow;
    mutable std::optional<QRegion> m_region;
    mutable QSize m_deviceRegionWindow;
    mutable std::optional<QRegion> m_deviceRegion;
    // The X shapes the native window has now (nullopt: the whole window). On X the window's
    // shapes are set in device pixels here rather than through QWidget::setMask, whose region
    // has only logical pixels.
    NativeShape m_bounding;
    NativeShape m_input;
};

// True when the display composites translucent windows (a compositing manager runs, or the
// platform always composites, as offscreen and Wayland do).
bool translucentWindowsAvailable();
// Answers translucentWindowsAvailable() with a fixed value (tests) and switches the windows
// that exist; nullopt restores the probe.
void overrideTranslucentWindows(std::optional<bool> available);

} // namespace platform
