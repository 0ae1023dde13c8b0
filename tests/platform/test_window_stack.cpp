// Message boxes on a bare X server (an Xvfb of the test's own, no window manager, so nothing
// restacks but the program): a box stays above the program's windows that are shown or raised
// while it waits, boxes open at once keep their order, and a box names the window it belongs
// to. Which top-level widgets count as the program's windows.

#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/window_stack.h"
#include "x_display.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Qt's X connection, or null when the application does not run on the xcb platform; init() skips
// every test on other platforms before these helpers are reached.
xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The top-level X windows, bottom to top.
QList<xcb_window_t> stacking()
{
    xcb_connection_t* c = connection();
    // The first screen's root: with no window manager, the program's top-level windows are its
    // direct children, and the query tree lists them in stacking order.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The reply is allocated by xcb and owned here, so it is released with free on each return
    // path.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    QList<xcb_window_t> windows;
    // A failed query gives an empty list, and level() then reports -1 for every widget.
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        windows << children[i];
    return windows;
}

// Where the widget's window lies in the stack (bottom 0); -1 when it has none.
int level(QWidget* w)
{
    // winId() creates a native window for a widget that has none, so indexOf gives -1 only when
    // that window is not a child of the root.
    return w ? stacking().indexOf(xcb_window_t(w->winId())) : -1;
}

xcb_window_t transientFor(QWidget* w)
{
    xcb_connection_t* c = connection();
    // Reads at most one 32-bit value of WM_TRANSIENT_FOR, typed WINDOW, without deleting the
    // property.
    const auto cookie =
        xcb_get_property(c, 0, xcb_window_t(w->winId()), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    // A missing property, or one that is not exactly four bytes long, counts as no owner.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Runs step once the next message box is up and on the screen, then answers the box.
void whenBoxShows(std::function<void(QMessageBox*)> step)
{
    // A zero timer defers the search, so it runs inside the event loop of the modal box that the
    // caller opens right after this call.
    QTimer::singleShot(0, [step = std::move(step)] {
        QMessageBox* box = nullptr;
        // Polls up to 200 times at 10 ms apiece, about two seconds, for the active modal widget to
        // be a message box.
        for (int i = 0; i < 200 && !box; ++i) {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                QTest::qWait(10);
        }
        // If no box came up or it was never exposed, step does not run, and the caller's captured
        // results keep their starting values.
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        step(box);
        // Closing the box ends the modal call that opened it, so control returns to the test once
        // step is done.
        box->done(0);
    });
}

// A plain window of the program, 200 x 200 where the box shows.
std::unique_ptr<QWidget> window(const QString& title)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    w->setGeometry(300, 200, 200, 200);
    return w;
}

} // namespace

class TestWindowStack : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every test is skipped rather than failed when Qt did not
    // come up on X.
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
    }
    // The windows handed to setDialogOwner are destroyed when each test ends, so clearing the
    // owner keeps one test's window from reaching the next.
    void cleanup() { platform::setDialogOwner(nullptr); }

    void programWindows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("program");
        QTest::newRow("window") << "window" << true;
        QTest::newRow("dialog") << "dialog" << true;
        QTest::newRow("message box") << "message box" << true;
        QTest::newRow("child widget") << "child" << false;
        QTest::newRow("menu bar without a parent") << "menu bar" << false;
        QTest::newRow("popup menu") << "popup" << false;
        QTest::newRow("tooltip") << "tooltip" << false;
        QTest::newRow("overlay taking no input") << "overlay" << false;
    }

    void programWindows()
    {
        QFETCH(QString, kind);
        QFETCH(bool, program);
        // holder is declared before made, so made is destroyed first; in the child row the widget
        // then leaves holder and is not deleted twice.
        QWidget holder;
        std::unique_ptr<QWidget> made;
        if (kind == "window")
            made = std::make_unique<QWidget>();
        else if (kind == "dialog")
            made = std::make_unique<QDialog>();
        else if (kind == "message box")
            made = std::make_unique<QMessageBox>();
        else if (kind == "child")
            made = std::make_unique<QWidget>(&holder);
        else if (kind == "menu bar")
            made = std::make_unique<QMenuBar>();
        else if (kind == "popup")
            made = std::make_unique<QMenu>();
        else if (kind == "tooltip")
            made = std::make_unique<QWidget>(nullptr, Qt::ToolTip);
        else if (kind == "overlay")
            made = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                          Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint);
        // None of these widgets is ever shown, so the result depends only on how the widget was
        // constructed.
        QCOMPARE(platform::isProgramWindow(made.get()), program);
        // Every row also checks that null never counts as a program window.
        QVERIFY(!platform::isProgramWindow(nullptr));
    }

    void boxStaysAboveWindowsThatComeUp_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("a window shown") << "shown";
        QTest::newRow("its owner shown (the splash ends)") << "owner shown";
        QTest::newRow("an older window raised") << "raised";
        QTest::newRow("a window shown, then hidden and shown again") << "shown twice";
    }

    void boxStaysAboveWindowsThatComeUp()
    {
        QFETCH(QString, event);
        const std::unique_ptr<QWidget> other = window(QStringLiteral("kelvara"));
        // For this row, other becomes the dialog owner before the box opens.
        if (event == "owner shown")
            platform::setDialogOwner(other.get());
        // The raised row needs other already exposed beneath the box, so it is shown before the
        // box comes up.
        if (event == "raised") {
            other->show();
            QVERIFY(QTest::qWaitForWindowExposed(other.get()));
        }
        // Both levels stay -1 if step never runs, and the checks after the box then fail.
        int boxLevel = -1;
        int otherLevel = -1;
        whenBoxShows([&](QMessageBox* box) {
            if (event == "raised") {
                other->raise();
            } else {
                other->show();
                if (event == "shown twice") {
                    QTest::qWait(50);
                    other->hide();
                    other->show();
                }
            }
            // Nothing signals that restacking is over, so the test waits before reading the
            // positions.
            QTest::qWait(200);
            boxLevel = level(box);
            otherLevel = level(other.get());
        });
        // This call blocks in the modal box until whenBoxShows answers it, so both levels have
        // been read by the time it returns.
        platform::QtDesktop().messageBox(QStringLiteral("Picture file invalid !"));
        // The comparison below only means something if other is in the stack at all.
        QVERIFY(otherLevel >= 0);
        QVERIFY2(boxLevel > otherLevel,
                 qPrintable(QStringLiteral("box at %1, window at %2").arg(boxLevel).arg(otherLevel)));
    }

    void boxesOpenAtOnceKeepTheirOrder()
    {
        // The update offer comes while a message from a print still waits, then the main window
        // shows: both boxes above it, the newer above the older.
        const std::unique_ptr<QWidget> main = window(QStringLiteral("kelvara"));
        // One desktop object opens both boxes, so the offer is shown by the same instance while
        // the first box still waits.
        platform::QtDesktop desktop;
        QList<int> levels; // main window, older box, newer box
        whenBoxShows([&](QMessageBox* older) {
            // The inner step is queued before the offer opens, so it runs inside that box's modal
            // loop, finds the newer box as the active modal widget, and shows main while both
            // boxes are up.
            whenBoxShows([&](QMessageBox* newer) {
                main->show();
                QTest::qWait(200);
                // The levels are read while both boxes are still up; the inner answer then closes
                // the newer box and the outer answer closes the older one.
                levels = {level(main.get()), level(older), level(newer)};
            });
            platform::MessageDialog offer;
            offer.message = QStringLiteral("A new version is available (v.9.9.9). To download it, click on UPDATE");
            offer.actionCaption = QStringLiteral("Update");
            offer.cancelCaption = QStringLiteral("Abort");
            offer.cancelVisible = true;
            desktop.showMessageDialog(offer);
        });
        desktop.messageBox(QStringLiteral("Picture file invalid !"));
        // Three levels mean the inner step ran; an empty list means one of the boxes was never
        // found.
        QCOMPARE(levels.size(), 3);
        QVERIFY2(levels[0] >= 0 && levels[0] < levels[1] && levels[1] < levels[2],
                 qPrintable(QStringLiteral("main window, older box, newer box at %1, %2, %3")
                                .arg(levels[0])
                                .arg(levels[1])
                                .arg(levels[2])));
    }

    void boxBelongsToItsWindow_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("named"); // the box is transient for the owner
        QTest::newRow("main window showing") << "main window" << true;
        QTest::newRow("main window not shown yet") << "hidden main window" << false;
        QTest::newRow("the print window it concerns") << "within" << true;
    }

    void boxBelongsToItsWindow()
    {
        QFETCH(QString, owner);
        QFETCH(bool, named);
        const std::unique_ptr<QWidget> w = window(QStringLiteral("kelvara"));
        // The hidden row also gets a native window this way, so w->winId() names a real X window
        // in every row.
        w->winId(); // a window of its own, shown or not
        if (owner != "hidden main window") {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        }
        // The within row sets no dialog owner and passes w through the dialog's within field
        // instead.
        if (owner != "within")
            platform::setDialogOwner(w.get());
        xcb_window_t transient = XCB_WINDOW_NONE;
        // The property is read while the box is up, before done() closes it.
        whenBoxShows([&](QMessageBox* box) { transient = transientFor(box); });
        platform::QtDesktop desktop;
        if (owner == "within") {
            platform::MessageDialog question;
            question.message = QStringLiteral("Do you want to develop the current kelvara ?");
            question.within = w.get();
            desktop.showMessageDialog(question);
        } else {
            desktop.messageBox(QStringLiteral("Reload !"));
        }
        // In the hidden row the box must not name the unshown window; in the other rows it must
        // name exactly w's X window.
        QCOMPARE(transient == xcb_window_t(w->winId()), named);
    }
};

int main(int argc, char** argv)
{
    // Made before QApplication, so by reverse destruction order the display outlives the
    // application.
    const testsupport::OwnXDisplay display(QSize(1024, 768));
    QApplication app(argc, argv);
    TestWindowStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_stack.moc"
