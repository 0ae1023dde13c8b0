#pragma once
// The print window: a borderless see-through window of 250 x 250 in which only the tilted print
// shows. Its engine prepares the print and shows it; from then on the window plays one
// development level every 500 ms and saves the fully developed print at level 400. The user
// drags it, shakes it to develop faster, double-clicks for a print of the current stage and uses
// its context menu (a sample, the saved file in the file manager, or development at once).

#include "common/state/state.h"
#include "engine/composition.h"
#include "engine/vexa_engine.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/layouts.h"
#include "platform/desktop/shaped_window.h"
#include "platform/desktop/timer.h"
#include "platform/picture/picture.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class WindowVexa : public platform::ShapedWindow, public PrintJob, public compose::PrintWindowHost {
    Q_OBJECT
public:
    // With a file the picture is ignored; without one the picture is the clipboard's. Built
    // hidden; its Open event creates the engine and starts it for the first print of the run.
    WindowVexa(const platform::FolderItem& f, const platform::Picture& pic);
    ~WindowVexa() override;

    // The window's design data, which its Layout applies.
    static platform::layout::WindowLayout windowLayout();

    int gDecalX = 0;
    int gDecalY = 0;
    int64_t lastClickTicks = 0;
    platform::FolderItem f;
    std::unique_ptr<vexaEngine> vexaThread;
    int numero_de_vexa = 0;
    int lastsens = 0;
    int lastX = 0;
    platform::FolderItem fSAVE;
    platform::Picture pictureFromClipboard;
    platform::Timer timer_tempo;

    // The playback tick.
    void timer_tempo_Action();
    // Shows the frame of the current level through the shape mask.
    void changeBackground();
    // The default place of a new print: a free place around the main window on its screen, left
    // by the print windows shown now; cascaded over the others, never hiding one, when none is.
    void placeBesideMainWindow();

    // Events, in window coordinates. MouseDown answers true when the window takes the drag.
    bool Event_MouseDown(int x, int y, bool contextual);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp();
    void Event_MouseEnter();
    void Event_MouseExit();

    struct MenuItem {
        QString text;
        QString tag;
        bool enabled = true;
    };
    // The context menu for these modifier keys (Command is Ctrl here).
    std::vector<MenuItem> Event_ConstructContextualMenu(Qt::KeyboardModifiers modifiers) const;
    // The texts of the context menu with the keys held now.
    QStringList menuItems() const;
    // Runs the context menu's choice by its tag (letter case ignored); answers false.
    bool Event_ContextualMenuAction(const QString& tag);
    bool contextualMenuAction(const QString& tag) { return Event_ContextualMenuAction(tag); }

    // PrintJob
    int engineState() const override;
    void runEngine() override;
    void stopEngine() override;

    // What the composition needs of this window.
    void setSavedFile(const platform::FolderItem& file) override;
    void closeWindow() override;
    void releaseDevelopment() override;
    QWidget* dialogParent() override { return this; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Layout();
    void Event_Open();
    void showFrame(int level);
    void revealSavedFile();
    int steps() const;

    bool m_dragging = false;
    bool m_hasRelease = false;
    QImage m_shapeGrey; // the engine's shape mask as a grey plane
};
