/*
 * Gives the print window its behaviour around its engine: the constructor lays the window out
 * hidden, connects the playback timer and creates the engine, whose last step resizes, places and
 * shows the window and sets the timer going. Each tick, shake or menu choice moves numero_de_vexa,
 * the level shared by playback, dragging, releases and the menu, and shows that level's frame from
 * the engine's prepared print through its shape. Composition at a level is always handed to the
 * engine's createVexa, and the PrintJob and host overrides forward to the engine or to the
 * window's own fields.
 */
#include "engine/window_vexa.h"

#include "common/resources/resources.h"
#include "common/strings/strings.h"
#include "engine/print_placement.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/layout_targets.h"
#include "platform/desktop/window_manager_hints.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>

namespace {

// A change of direction raises the level only when that event lands this far from lastX: with
// lastX 20 moving right, an event at -190 gives a distance of 210 and one level more; an event at
// 10 turns too but only moves lastX to 10.
constexpr int kShakeDistance = 200; // pixels between two changes of direction that count
// In the units platform::ticks returns: two left releases this close together ask for a print of
// the current level.
constexpr int64_t kDoubleReleaseTicks = 20;

} // namespace

WindowVexa::WindowVexa(const platform::FolderItem& file, const platform::Picture& pic) : platform::ShapedWindow(nullptr)
{
    // With a file the picture is dropped, so the engine decodes the file itself.
    if (!file.isNull())
        f = file;
    else
        pictureFromClipboard = pic;
    setObjectName(QStringLiteral("WindowVexa"));
    // Applies the hidden 250 x 250 layout, the size the engine reads as every frame's size unless
    // the window was resized before its preparation.
    Layout();
    // The timer stays off until the engine's last step switches it to repeating every 500 ms.
    platform::layout::apply(&timer_tempo,
                            platform::layout::TimerLayout{.mode = platform::Timer::ModeOff, .period = 1000});
    connect(&timer_tempo, &platform::Timer::action, this, &WindowVexa::timer_tempo_Action);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    Event_Open();
}

WindowVexa::~WindowVexa()
{
    // Stopped first so that no tick reaches the engine while it is being stopped.
    timer_tempo.setMode(platform::Timer::ModeOff);
    // The engine's worker must be gone before the window it works for.
    if (vexaThread)
        vexaThread->stop();
}

void WindowVexa::placeBesideMainWindow()
{
    const QRect main = shellHooks::mainWindowBounds ? shellHooks::mainWindowBounds() : QRect();
    // The screen under the main window's centre, else the primary one; with neither the window
    // keeps its place.
    QScreen* screen = main.isValid() ? QGuiApplication::screenAt(main.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The places of the prints shown now; one still growing out of the main window counts where
    // it will end.
    std::vector<QRect> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* print = qobject_cast<const WindowVexa*>(widget);
        if (!print || print == this || !print->isVisible())
            continue;
        QRect frame = print->geometry();
        // Only a running geometry animation's end value replaces the current frame.
        for (const QPropertyAnimation* grow : print->findChildren<const QPropertyAnimation*>())
            if (grow->propertyName() == "geometry" && grow->state() == QAbstractAnimation::Running)
                frame = grow->endValue().toRect();
        open.push_back(frame);
    }
    move(printPlacement::placeFor(size(), main, screen->availableGeometry(), open));
}

platform::layout::WindowLayout WindowVexa::windowLayout()
{
    using namespace platform::layout;
    return {.width = 250,
            .height = 250,
            .title = QStringLiteral("Sans_titre"), // the engine names the window after its photo
            .visible = false,
            .resizeable = false,
            .maximizeButton = false,
            .macProcId = kPlainWindowDefinition};
}

void WindowVexa::Layout()
{
    platform::layout::apply(this, windowLayout());
}

void WindowVexa::Event_Open()
{
    // The engine only stores the source here; nothing is prepared until Run.
    vexaThread = std::make_unique<vexaEngine>(f, this, pictureFromClipboard);
    // A print lies on the desktop whichever virtual desktop the user moves to; it belongs to the
    // main window, which alone stands for the program in the taskbar.
    platform::holdWindowManagerStates(this,
                                      platform::WindowManagerState::OnAllDesktops | platform::kOutOfTaskbarAndPager);
    if (!f.isNull() || !pictureFromClipboard.isNull()) {
        // No menu bar, caption or border: the window is frameless already.
        if (globalsData::gCurrentProcess == -1) {
            globalsData::gCurrentProcess = 0;
            vexaThread->Run();
        }
    } else {
        platform::desktop().messageBox(QStringLiteral("Error : 'Open vexaThread' failed"));
    }
}

int WindowVexa::steps() const
{
    // The same 400 as the engine's own steps, for a window without an engine.
    return vexaThread ? vexaThread->steps : 400;
}

// ---- playback -----------------------------------------------------------------------------------

void WindowVexa::timer_tempo_Action()
{
    // One level per tick: at 500 ms a print started at level 0 reaches 400 after 400 ticks, 200
    // seconds, then the timer stops and the full level is composed once.
    numero_de_vexa = numero_de_vexa + 1;
    changeBackground();
    if (numero_de_vexa >= steps()) {
        numero_de_vexa = steps();
        timer_tempo.setMode(platform::Timer::ModeOff);
        vexaThread->createVexa(vexaThread->f, steps());
    }
}

void WindowVexa::changeBackground()
{
    if (numero_de_vexa >= steps())
        numero_de_vexa = steps();
    // Until the engine's last step has moved its print here there are no frames, so nothing is
    // shown.
    if (!vexaThread || vexaThread->prepared().VignetteZorvik.isEmpty())
        return;
    // A window that cannot be made see-through ends the whole program.
    if (!makeTransparent()) {
        platform::desktop().messageBox(QStringLiteral("Requires Mac OS X!"));
        globals::gQuitNow = true;
        globals::requestQuit();
        return;
    }
    showFrame(numero_de_vexa);
    if (isVisible())
        repaint();
}

void WindowVexa::showFrame(int level)
{
    if (!vexaThread)
        return;
    const vexaEngine::Prepared& print = vexaThread->prepared();
    // A null frame leaves the shape already set as it is.
    const platform::Picture frame = print.VignetteZorvik[level];
    if (frame.isNull())
        return;
    // The grey shape is rebuilt only when missing or of another size; if it still differs from the
    // frame, an empty image goes with it.
    if (m_shapeGrey.isNull() || m_shapeGrey.size() != frame.size())
        m_shapeGrey = print.VignetteZorvikMask.image.convertToFormat(QImage::Format_Grayscale8);
    // The frame is the card turned on black, and the shape is the same turn of the card's outline:
    // the frame's edge pixels already carry the shape's coverage.
    setShape(platform::Picture(frame.image, m_shapeGrey.size() == frame.size() ? m_shapeGrey : QImage()),
             platform::Picture::Colours::LaidOnBlack);
}

// ---- mouse --------------------------------------------------------------------------------------

bool WindowVexa::Event_MouseDown(int x, int y, bool contextual)
{
    if (contextual)
        return false;
    // The grab point inside the window: dragging keeps it under the pointer.
    gDecalX = x;
    gDecalY = y;
    setCursor(Qt::ClosedHandCursor);
    return true;
}

void WindowVexa::Event_MouseDrag(int x, int y)
{
    // Grabbed at (30, 40) with the pointer now at (50, 45) in window coordinates, the window moves
    // 20 right and 5 down.
    move(this->x() + x - gDecalX, this->y() + y - gDecalY);

    const double difference = double(x) - double(lastX);
    const int s = difference > 0 ? 1 : (difference < 0 ? -1 : 0);
    if (s != lastsens) {
        lastsens = s;
        if (std::abs(x - lastX) >= kShakeDistance) {
            numero_de_vexa = std::min(numero_de_vexa + 1, steps());
            showFrame(numero_de_vexa);
        }
        lastX = x;
    }
}

void WindowVexa::Event_MouseUp()
{
    setCursor(Qt::OpenHandCursor);
    const int64_t now = platform::ticks();
    // A fully developed print ignores releases, so no double release leads to a second full-level
    // print.
    if (numero_de_vexa >= steps())
        return;
    // The first release of a window has nothing to pair with.
    if (m_hasRelease && now - lastClickTicks <= kDoubleReleaseTicks) {
        platform::MessageDialog dialog;
        dialog.icon = 1;
        dialog.message = QStringLiteral("Do you want to develop the current kelvara ?");
        dialog.explanation = QStringLiteral("If you don't want to save a file, click abort button. ");
        dialog.actionCaption = QStringLiteral("Save");
        dialog.cancelVisible = true;
        dialog.within = this;
        if (platform::desktop().showMessageDialog(dialog) == platform::DialogButton::Action)
            vexaThread->createVexa(f, numero_de_vexa);
        return;
    }
    lastClickTicks = now;
    m_hasRelease = true;
}

void WindowVexa::Event_MouseEnter()
{
    setCursor(Qt::OpenHandCursor);
}

void WindowVexa::Event_MouseExit()
{
    setCursor(Qt::ArrowCursor);
}

void WindowVexa::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Only the left button takes the drag; any other press is left unaccepted.
    m_dragging = Event_MouseDown(p.x(), p.y(), event->button() != Qt::LeftButton);
    event->setAccepted(m_dragging);
}

void WindowVexa::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Window coordinates from the pointer's screen position and where the window was put last:
    // the event's own position lags behind while the window manager catches up with a move.
    const QPoint p = event->globalPosition().toPoint() - pos();
    Event_MouseDrag(p.x(), p.y());
}

void WindowVexa::mouseReleaseEvent(QMouseEvent* event)
{
    // A release ends the drag only for the left button; other buttons leave it running.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    Event_MouseUp();
}

void WindowVexa::enterEvent(QEnterEvent*)
{
    Event_MouseEnter();
}

void WindowVexa::leaveEvent(QEvent*)
{
    Event_MouseExit();
}

// ---- context menu -------------------------------------------------------------------------------

std::vector<WindowVexa::MenuItem> WindowVexa::Event_ConstructContextualMenu(Qt::KeyboardModifiers modifiers) const
{
    std::vector<MenuItem> items;
    // Ctrl and Shift together add development at once to the menu.
    if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier))
        items.push_back({globalsData::developNow(), QStringLiteral("develop"), true});
    // Below the full level the menu offers a sample; from it on, the saved file.
    if (numero_de_vexa < steps())
        items.push_back({globalsData::sampleNow(), QStringLiteral("instant"), true});
    else
        items.push_back({globalsData::ShowMeInTheFinder(), QStringLiteral("finder"), true});
    // For a clipboard picture that last item is disabled, while development at once stays enabled.
    if (f.isNull())
        items.back().enabled = false;
    return items;
}

QStringList WindowVexa::menuItems() const
{
    QStringList texts;
    // Built by the same routine as the shown menu, so the texts match it for the same keys.
    for (const MenuItem& item : Event_ConstructContextualMenu(QGuiApplication::queryKeyboardModifiers()))
        texts << item.text;
    return texts;
}

void WindowVexa::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (const MenuItem& item : Event_ConstructContextualMenu(QGuiApplication::queryKeyboardModifiers())) {
        QAction* action = menu.addAction(item.text);
        action->setData(item.tag);
        action->setEnabled(item.enabled);
    }
    if (QAction* chosen = menu.exec(event->globalPos()))
        Event_ContextualMenuAction(chosen->data().toString());
}

bool WindowVexa::Event_ContextualMenuAction(const QString& tag)
{
    using platform::sameText;
    if (sameText(tag, QStringLiteral("develop"))) {
        // The timer is stopped before the jump so that no tick composes the full level a second
        // time.
        timer_tempo.setMode(platform::Timer::ModeOff);
        numero_de_vexa = steps();
        changeBackground();
        vexaThread->createVexa(f, numero_de_vexa);
        revealSavedFile();
    } else if (sameText(tag, QStringLiteral("instant"))) {
        // At the full level no sample is composed and only the saved file is revealed.
        if (numero_de_vexa < steps())
            vexaThread->createVexa(f, numero_de_vexa);
        revealSavedFile();
    } else if (sameText(tag, QStringLiteral("finder"))) {
        revealSavedFile();
    }
    // Every choice answers false.
    return false;
}

void WindowVexa::revealSavedFile()
{
    resources::FinderToFront({});
    // fSAVE is whatever setSavedFile stored last; only a failed reveal shows a message, and a
    // missing file manager passes silently.
    switch (platform::desktop().revealInFileManager(fSAVE.absolutePath())) {
    case platform::RevealResult::NoFileManager:
    case platform::RevealResult::Shown:
        break;
    case platform::RevealResult::Failed:
        platform::desktop().messageBox(QStringLiteral("Problem to show file on finder"));
        break;
    }
}

// ---- the queue and the composition --------------------------------------------------------------

int WindowVexa::engineState() const
{
    // A window without an engine reports the queue's not-running state.
    return vexaThread ? vexaThread->State() : PrintJob::kNotRunning;
}

void WindowVexa::runEngine()
{
    if (vexaThread)
        vexaThread->Run();
}

void WindowVexa::stopEngine()
{
    if (vexaThread)
        vexaThread->stop();
}

void WindowVexa::setSavedFile(const platform::FolderItem& file)
{
    fSAVE = file;
}

void WindowVexa::closeWindow()
{
    timer_tempo.setMode(platform::Timer::ModeOff);
    close();
}

void WindowVexa::releaseDevelopment()
{
    if (vexaThread)
        vexaThread->releaseDevelopment();
}
