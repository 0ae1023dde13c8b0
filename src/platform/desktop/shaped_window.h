#pragma once
// A window cut to the shape of a picture: frameless, see-through, painting its picture through
// the picture's mask (black shows, white hides, greys show partly). With a compositing window
// manager the mask becomes per-pixel alpha; without one the window falls back to a hard-edged
// shape (QWidget::setMask) from the mask. Main window, About window and print windows use it.

#include "platform/picture/picture.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace platform {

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
    bool usesAlpha() const { return m_alpha; }
    // Closed (and not shown again since): the window is finished with, though the object lives on.
    bool isClosed() const { return m_closed; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHardShape();

    QImage m_image;
    bool m_alpha = true;
    bool m_closed = false;
};

// True when the display composites translucent windows (a compositing manager runs, or the
// platform always composites, as offscreen and Wayland do).
bool translucentWindowsAvailable();
// Answers translucentWindowsAvailable() with a fixed value (tests); nullopt restores the probe.
void overrideTranslucentWindows(std::optional<bool> available);

} // namespace platform
