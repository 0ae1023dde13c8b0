#pragma once
// The main window: a 256 x 256 window cut to the shape of the application's icon. It is dragged
// by its body, takes dropped photos and cartridge files, animates while print engines prepare
// photos and carries the one-second print-queue timer.

#include "platform/desktop/layouts.h"
#include "platform/desktop/shaped_window.h"
#include "platform/desktop/timer.h"

#include <QWidget>

class ProgressCanvas;

class Window1 : public platform::ShapedWindow {
    Q_OBJECT
public:
    // The one instance, created hidden on first use.
    static Window1& instance();
    static bool exists();
    static void release();
    // The window's design data, which its Layout applies.
    static platform::layout::WindowLayout windowLayout();

    ProgressCanvas* Canvas1 = nullptr;
    platform::Timer Timer1;          // progress animation, 50 ms while engines are active
    platform::Timer ThreadInspector; // print queue, every second
    QWidget* ButtClose = nullptr;
    QWidget* buttMenu = nullptr;

    void changeWindowMask();
    void refresh_progress();
    void Timer1_Action();
    void ThreadInspector_Action();

    int gDecalX = 0;
    int gDecalY = 0;

    // Accepts a drop of these files (registered JPEG, PNG and cartridge types, letter case ignored).
    static bool acceptsFile(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Window1();
    void Layout();
    void _CreateControls0();
    void Event_Open();
};

// The 74 x 62 progress area: shows its backdrop (the idle picture) or the current frame.
class ProgressCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCanvas(QWidget* parent);
    void setBackdrop(const QImage& picture);
    void drawFrame(const QImage& picture);
    const QImage& shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_shown;
};

namespace globalsData {
// Installed as the state's startWait: switches the progress animation on or off.
void startWaitOnMainWindow(bool on);
} // namespace globalsData
