#include "platform/desktop/window_stack.h"

#include "platform/base/run_instance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace platform {

namespace {

QPointer<QWidget>& installedOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

// Watches the whole application while boxes are kept and raises them again after another of
// the program's windows came up. The raise waits for the event loop: a widget hears of its
// Show before the window system maps it, and mapping puts it above what was there.
class BoxRaiser final : public QObject {
public:
    BoxRaiser() { QCoreApplication::instance()->installEventFilter(this); }

    QList<QPointer<QWidget>> boxes; // in the order they opened

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!boxes.contains(widget) && isProgramWindow(widget))
                scheduleRaise();
        }
        return false;
    }

private:
    void scheduleRaise()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                for (const QPointer<QWidget>& box : std::as_const(boxes))
                    if (box && box->isVisible())
                        box->raise();
            },
            Qt::QueuedConnection);
    }

    bool m_pending = false;
};

// Not destroyed by the exit handlers (see RunInstance): a session that ends with a box open
// leaves the watcher to the system.
RunInstance<BoxRaiser>& raiser()
{
    static RunInstance<BoxRaiser> instance;
    return instance;
}

} // namespace

bool isProgramWindow(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
    case Qt::SplashScreen:
        break;
    default:
        return false; // popups, tooltips, the desktop
    }
    // A menu bar with no parent is a top-level widget only because nothing holds it.
    if (qobject_cast<const QMenuBar*>(widget))
        return false;
    return !widget->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

void setDialogOwner(QWidget* owner)
{
    installedOwner() = owner;
}

QWidget* dialogOwner()
{
    return installedOwner();
}

KeepOnTop::KeepOnTop(QWidget* box) : m_box(box)
{
    // Above the splash and every other window, where a window manager honours it.
    if (!box->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A box with a parent is transient for it already. Otherwise it belongs to the owner, but
    // only while the owner is on the screen (not yet during the splash): until then Qt's default,
    // transient for all of the program's windows, serves better than a window nobody sees.
    QWidget* owner = dialogOwner();
    if (!box->parentWidget() && owner && owner != box && owner->isVisible() && owner->window()->windowHandle()) {
        box->winId(); // its own X window, so it can name its owner before it maps
        if (QWindow* window = box->windowHandle())
            window->setTransientParent(owner->window()->windowHandle());
    }
    BoxRaiser* watcher = raiser().get();
    if (!watcher)
        watcher = &raiser().set(std::make_unique<BoxRaiser>());
    watcher->boxes.append(box);
}

KeepOnTop::~KeepOnTop()
{
    BoxRaiser* watcher = raiser().get();
    if (!watcher)
        return;
    watcher->boxes.removeIf([this](const QPointer<QWidget>& box) { return box.isNull() || box == m_box; });
    if (watcher->boxes.isEmpty())
        raiser().release();
}

} // namespace platform
