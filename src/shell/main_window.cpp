/*
 * The main window, a single hidden instance built on first use through instance(), which runs
 * Event_Open after construction to enable drops and cut the window to the icon's shape. Pressing
 * and dragging anywhere on its body moves it, using the press offset kept in gDecalX and gDecalY,
 * and the resulting position is saved as text in globals::gwindPos. Dropped files are filtered by
 * type, then handed to intake once App reports that start-up has ended. Timer1 steps the progress
 * frames while startWaitOnMainWindow keeps it on, and ThreadInspector ticks every second to move
 * the print queue. Closing the window turns into App's quit request.
 */
#include "shell/main_window.h"

#include "common/filetypes/file_types.h"
#include "common/resources/resources.h"
#include "common/state/state.h"
#include "platform/base/run_instance.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/layout_targets.h"
#include "platform/desktop/window_stack.h"
#include "shell/app.h"
#include "shell/intake.h"
#include "shell/menu_bar.h"
#include "shell/shell_log.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QUrl>

namespace {

// One window per run, held by RunInstance; release() drops it.
constinit platform::RunInstance<Window1> implicitInstance;

QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    // Only local-file URLs count, so null mime data or remote URLs give an empty list.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

Window1& Window1::instance()
{
    if (Window1* w = implicitInstance.get())
        return *w;
    // The instance is stored before Event_Open runs, so an instance() call made during Event_Open
    // returns this window instead of building a second one.
    Window1& w = implicitInstance.set(std::unique_ptr<Window1>(new Window1));
    w.Event_Open();
    return w;
}

bool Window1::exists()
{
    return implicitInstance.get() != nullptr;
}

void Window1::release()
{
    implicitInstance.release();
}

Window1::Window1() : platform::ShapedWindow(nullptr)
{
    setObjectName(QStringLiteral("Window1"));
    Layout();
    _CreateControls0();
    connect(&Timer1, &platform::Timer::action, this, &Window1::Timer1_Action);
    connect(&ThreadInspector, &platform::Timer::action, this, &Window1::ThreadInspector_Action);
    // The menu shortcuts work whichever window is active.
    for (QMenu* menu : MenuBar1::instance().menus())
        addActions(menu->actions());
    // Message boxes that name no window of their own belong to this one.
    platform::setDialogOwner(this);
}

platform::layout::WindowLayout Window1::windowLayout()
{
    using namespace platform::layout;
    // The window is created hidden; the drop handler shows it.
    return {.width = 256,
            .height = 256,
            .title = QStringLiteral("kelvara"),
            .visible = false,
            .resizeable = false,
            .maximizeButton = false,
            .macProcId = kPlainWindowDefinition};
}

void Window1::Layout()
{
    platform::layout::apply(this, windowLayout());
    setWindowIcon(QIcon(QPixmap::fromImage(resources::zorvikicone256().image)));
    // Default placement: a little above the middle of the main screen, where a first launch
    // shows it (a saved position replaces it).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For example, on an available area at (0,0) sized 1920 x 1080, the window goes to x = 960
        // - 128 = 832 and y = (1080 - 256) / 3 = 274.
        move(area.center().x() - width() / 2, area.top() + (area.height() - height()) / 3);
    }
}

void Window1::_CreateControls0()
{
    Canvas1 = new ProgressCanvas(this);
    // The idle picture, which startWaitOnMainWindow(false) puts back.
    Canvas1->setBackdrop(resources::vexaZonemessage().image);
    using namespace platform::layout;
    apply(Canvas1, ControlLayout{
                       .name = QStringLiteral("Canvas1"),
                       .left = 143,
                       .top = 155,
                       .width = 74,
                       .height = 62,
                       .eraseBackground = false,
                   });
    // The animation starts switched off; startWaitOnMainWindow(true) turns it on.
    apply(&Timer1, TimerLayout{.mode = platform::Timer::ModeOff, .period = 50});

    // Both lie above the window's top edge, out of sight.
    ButtClose = new QWidget(this);
    apply(ButtClose, ControlLayout{
                         .name = QStringLiteral("ButtClose"),
                         .left = 145,
                         .top = -21,
                         .width = 24,
                         .height = 24,
                         .tabIndex = 3,
                     });
    buttMenu = new QWidget(this);
    apply(buttMenu, ControlLayout{
                        .name = QStringLiteral("buttMenu"),
                        .left = 117,
                        .top = -21,
                        .width = 24,
                        .height = 24,
                        .tabIndex = 4,
                    });
    // The queue timer runs from the window's creation to the end of the run.
    apply(&ThreadInspector, TimerLayout{.mode = platform::Timer::ModeMultiple, .period = 1000});
}

void Window1::Event_Open()
{
    // Drops are accepted only from here on, so not before instance() has run Event_Open.
    setAcceptDrops(true);
    changeWindowMask();
}

void Window1::changeWindowMask()
{
    platform::Picture picture = resources::zorvikicone256();
    const platform::Picture mask = resources::zorvikicone256mask();
    // If transparency cannot be set, the window keeps its plain shape, and a quit is requested
    // after the message.
    if (!makeTransparent()) {
        platform::desktop().beep();
        platform::desktop().messageBox(QStringLiteral("Requires Mac OS X!"));
        globals::requestQuit();
        return;
    }
    if (picture.isNull()) {
        // Without its picture the window still shows as a plain round badge.
        picture = platform::Picture::filled(256, 256, QColor(60, 52, 44));
        platform::Picture round = platform::Picture::filled(256, 256, Qt::white);
        QPainter painter(&round.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        // A 240-pixel disc inset by 8 pixels, centred in the 256 x 256 picture.
        painter.drawEllipse(QRect(8, 8, 240, 240));
        painter.end();
        picture.drawIntoMask(round, 0, 0);
    } else if (!mask.isNull()) {
        // With a picture but no mask, the picture is used as the shape as it is.
        picture.drawIntoMask(mask, 0, 0);
    }
    setShape(picture);
}

bool Window1::acceptsFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the file name is matched; the file's contents are not read.
    return myFileTypes::ImageJpeg().matches(name) || myFileTypes::ImagePng().matches(name) ||
           myFileTypes::BinXkin().matches(name);
}

void Window1::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press point inside the window, kept so that the same point stays under the pointer while
    // dragging.
    gDecalX = int(event->position().x());
    gDecalY = int(event->position().y());
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void Window1::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Window coordinates from the pointer's screen position and where the window was put last:
    // the event's own position lags behind while the window manager catches up with a move.
    const QPoint local = event->globalPosition().toPoint() - pos();
    // For example, with the window at (100,100), a press at (30,40) and the pointer now at screen
    // (150,160), local is (50,60), so the window moves to (120,120).
    move(x() + local.x() - gDecalX, y() + local.y() - gDecalY);
}

void Window1::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursor(Qt::OpenHandCursor);
    // Saved after each drag as "x,y,width,height", for example "120,120,256,256".
    globals::gwindPos = QStringLiteral("%1,%2,%3,%4").arg(x()).arg(y()).arg(width()).arg(height());
}

void Window1::enterEvent(QEnterEvent*)
{
    setCursor(Qt::OpenHandCursor);
}

void Window1::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}

void Window1::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry at least one file of an accepted type reach the drop.
    for (const QString& file : localFiles(event->mimeData()))
        if (acceptsFile(file)) {
            // One acceptable file is enough to accept the whole drag; the other files are sorted
            // out at the drop.
            event->acceptProposedAction();
            return;
        }
    event->ignore();
}

void Window1::dragMoveEvent(QDragMoveEvent* event)
{
    // This accepts without checking, because dragEnterEvent has already turned away drags with no
    // acceptable file.
    event->acceptProposedAction();
}

void Window1::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QString& file : localFiles(event->mimeData())) {
        if (acceptsFile(file))
            files << file;
        else
            qCDebug(lcShell, "dropped file refused: %s: not a type Kelvara opens", qUtf8Printable(file));
    }
    // The drop is accepted even when every file was refused, and then nothing else happens.
    event->acceptProposedAction();
    if (files.isEmpty())
        return;
    // Like an opened photo, a drop waits for the end of start-up.
    const auto drop = [window = QPointer<Window1>(this), files] {
        if (!window)
            return;
        // dropFiles expects the window to be already shown.
        window->show();
        window->raise();
        intake::dropFiles(files);
    };
    // With no App instance the drop runs at once.
    if (App* app = App::instance())
        app->whenStarted(drop);
    else
        drop();
}

void Window1::contextMenuEvent(QContextMenuEvent* event)
{
    // Where the desktop has no global menu bar, the menus pop up from the main window.
    App* app = App::instance();
    // Items are enabled or disabled before the menus appear.
    if (app)
        app->Event_EnableMenuItems();
    QMenu popup;
    // The popup holds the bar's own menus, so it shows the same enabling and triggers the same
    // actions.
    for (QMenu* menu : MenuBar1::instance().menus())
        popup.addMenu(menu);
    popup.exec(event->globalPos());
}

void Window1::closeEvent(QCloseEvent* event)
{
    // The main window is never closed on its own: closing it asks to quit.
    event->ignore();
    if (App* app = App::instance())
        app->quit();
}

void Window1::Timer1_Action()
{
    // Frames cycle from 1 to 8, with 8 wrapping to 1. Index 0 is set only by
    // startWaitOnMainWindow(false).
    ++globalsData::gVexaZoneAnimation;
    if (globalsData::gVexaZoneAnimation > 8)
        globalsData::gVexaZoneAnimation = 1;
    // The animation stops itself once gTotalProcess is no longer positive; refresh_progress then
    // draws frame 0 if gVexaZone has one.
    if (globalsData::gTotalProcess <= 0)
        globalsData::startWaitOnMainWindow(false);
    refresh_progress();
}

void Window1::refresh_progress()
{
    const int i = globalsData::gVexaZoneAnimation;
    // The index is checked against gVexaZone's size, so a missing frame leaves the canvas as it
    // was.
    if (i >= 0 && size_t(i) < globalsData::gVexaZone.size())
        Canvas1->drawFrame(globalsData::gVexaZone[size_t(i)].image);
}

void Window1::ThreadInspector_Action()
{
    intake::ThreadInspector_Action();
}

void globalsData::startWaitOnMainWindow(bool on)
{
    Window1& w = Window1::instance();
    // The period is set back to 50 ms on every call, whichever way the switch goes.
    w.Timer1.setPeriod(50);
    if (on) {
        w.Timer1.setMode(platform::Timer::ModeMultiple);
        return;
    }
    w.Timer1.setMode(platform::Timer::ModeOff);
    w.Canvas1->setBackdrop(resources::vexaZonemessage().image);
    // This brings the next Timer1_Action back to frame 1.
    gVexaZoneAnimation = 0;
}

ProgressCanvas::ProgressCanvas(QWidget* parent) : QWidget(parent)
{
    // Presses over the progress area fall through to the window, so dragging works there too.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ProgressCanvas::setBackdrop(const QImage& picture)
{
    m_shown = picture;
    update();
}

void ProgressCanvas::drawFrame(const QImage& picture)
{
    // Does the same as setBackdrop; the two names only tell the callers apart.
    m_shown = picture;
    update();
}

void ProgressCanvas::paintEvent(QPaintEvent*)
{
    // Nothing is painted until an image has been set.
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_shown);
}
