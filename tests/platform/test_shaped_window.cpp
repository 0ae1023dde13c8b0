// Shaped windows on an X display of the test's own (no window manager): the mask as alpha or as
// a hard shape, what the X server makes of the window (its bounding and input shapes, what shows
// on the screen, which window the pointer is over) while a compositing manager (xcompmgr) comes
// and goes, and the input shape keeping up with the picture. The test runs a second time with
// QT_SCALE_FACTOR=2, where the server's pixels are not the widget's: its points are the widget's
// (logical) ones, looked up in the server's shapes and on its screen at the device pixel there.

#include "platform/desktop/shaped_window.h"
#include "platform/desktop/x11.h"
#include "x_display.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <QtMath>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

namespace x11 = platform::x11;

constexpr QRgb kRed = 0xffff0000;

// A 100 x 100 red picture whose mask shows a disc inset by `inset`, with a patch showing three
// quarters (mask 64) at (40, 70)-(60, 80) inside it.
platform::Picture disc(int inset = 10)
{
    platform::Picture p = platform::Picture::filled(100, 100, Qt::red);
    platform::Picture m = platform::Picture::filled(100, 100, Qt::white);
    QPainter g(&m.image);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawEllipse(QRect(inset, inset, 100 - 2 * inset, 100 - 2 * inset));
    g.fillRect(QRect(40, 70, 20, 10), QColor(64, 64, 64));
    g.end();
    p.drawIntoMask(m, 0, 0);
    return p;
}

xcb_connection_t* connection()
{
    return x11::connection();
}

// The device pixel (the X server's, from the window's corner) under the middle of a logical one.
QPoint devicePixel(const QWidget& w, QPoint logical)
{
    const qreal ratio = w.devicePixelRatio();
    return QPoint(qFloor((logical.x() + 0.5) * ratio), qFloor((logical.y() + 0.5) * ratio));
}

// That pixel on the screen, as the X server places the window.
QPoint onScreen(const QWidget& w, QPoint logical)
{
    const QPoint p = devicePixel(w, logical);
    const auto translated = x11::reply(xcb_translate_coordinates_reply(
        connection(),
        xcb_translate_coordinates(connection(), xcb_window_t(w.winId()), x11::root(connection()), int16_t(p.x()),
                                  int16_t(p.y())),
        nullptr));
    return translated ? QPoint(translated->dst_x, translated->dst_y) : QPoint(-1, -1);
}

// A shape of the window as the X server has it, in its pixels (a window without one answers its own rectangle).
QRegion shape(const QWidget& w, xcb_shape_sk_t kind)
{
    const auto reply = x11::reply(xcb_shape_get_rectangles_reply(
        connection(), xcb_shape_get_rectangles(connection(), xcb_window_t(w.winId()), kind), nullptr));
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    return region;
}

// The native window's size, as the X server has it.
QSize nativeSize(const QWidget& w)
{
    const auto geometry = x11::reply(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), xcb_window_t(w.winId())), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

// What the screen shows at a point.
QRgb screenPixel(QPoint at)
{
    const auto image =
        x11::reply(xcb_get_image_reply(connection(),
                                       xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x11::root(connection()),
                                                     int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
                                       nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return 0;
    return 0xff000000u | (*reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get())) & 0xffffffu);
}

// The top-level window the pointer is over when it is at a point of the screen.
xcb_window_t windowUnderPointer(QPoint at)
{
    const xcb_window_t root = x11::root(connection());
    xcb_warp_pointer(connection(), XCB_WINDOW_NONE, root, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    const auto pointer =
        x11::reply(xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), root), nullptr));
    return pointer ? pointer->child : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether a window cut to shape shows at a logical point: on X what the server's bounding shape
// says of the device pixel there, elsewhere the widget's mask.
bool showsAt(const QWidget& w, QPoint logical)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return shape(w, XCB_SHAPE_SK_BOUNDING).contains(devicePixel(w, logical));
    return w.mask().isEmpty() || w.mask().contains(logical);
}

// Colours as a person would tell them apart, without a rounding step's difference.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}
QString text(QRgb c)
{
    return QStringLiteral("#%1").arg(c & 0xffffffu, 6, 16, QLatin1Char('0'));
}

// True once the check holds in three reads in a row, 20 ms apart, within five seconds. What the
// screen shows settles a little after a change (a window made again, the compositing manager
// painting it anew): a single read in between may show the old picture, and a check that held
// once may fail on the next read.
template <typename Check> bool settles(Check check)
{
    QDeadlineTimer deadline(5000);
    for (int inARow = 0; !deadline.hasExpired(); QTest::qWait(20)) {
        inARow = check() ? inARow + 1 : 0;
        if (inARow == 3)
            return true;
    }
    return false;
}

// xcompmgr while it runs, started and stopped at will.
class Compositor {
public:
    ~Compositor() { stop(); }
    bool start()
    {
        m_process.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
        return m_process.waitForStarted(5000) && waitUntilRunning(true);
    }
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        m_process.waitForFinished(5000);
        return waitUntilRunning(false);
    }

private:
    static bool waitUntilRunning(bool running)
    {
        for (int i = 0; i < 500; ++i) {
            if (x11::compositingManagerRunning(connection()) == running)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    QProcess m_process;
};

} // namespace

class TestShapedWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::overrideTranslucentWindows(std::nullopt); }

    void withCompositingTheMaskBecomesAlpha()
    {
        platform::overrideTranslucentWindows(true);
        platform::ShapedWindow w;
        w.resize(100, 100);
        QVERIFY(w.makeTransparent());
        w.setShape(disc());
        QVERIFY(w.usesAlpha());
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(qAlpha(w.shapeImage().pixel(50, 50)), 255);
        QCOMPARE(qAlpha(w.shapeImage().pixel(2, 2)), 0);
        QVERIFY(w.mask().isEmpty());
        const QImage shown = w.grab().toImage();
        QCOMPARE(QColor(shown.pixel(50, 50)), QColor(Qt::red));
    }

    void withoutCompositingTheWindowIsCutToShape()
    {
        platform::overrideTranslucentWindows(false);
        platform::ShapedWindow w;
        w.resize(100, 100);
        QVERIFY(w.makeTransparent());
        w.setShape(disc());
        QVERIFY(!w.usesAlpha());
        w.winId(); // the native window, whose shape the server keeps
        QVERIFY(showsAt(w, {50, 50}));
        QVERIFY(showsAt(w, {12, 50}));
        QVERIFY(showsAt(w, {75, 75}));
        QVERIFY(!showsAt(w, {2, 2}));
        QVERIFY(!showsAt(w, {97, 97}));
        w.clearShape();
        QVERIFY(w.mask().isEmpty());
        QVERIFY(showsAt(w, {2, 2}));
    }

    void followsTheCompositingManager_data()
    {
        QTest::addColumn<QList<bool>>("compositing"); // when the window is made, then after each change
        QTest::addColumn<int>("shownFrom");           // the step from which the window shows
        QTest::newRow("made without, shown") << QList<bool>{false, true, false, true} << 0;
        QTest::newRow("made with, shown") << QList<bool>{true, false, true, false} << 0;
        QTest::newRow("made with, shown once it went") << QList<bool>{true, false, true} << 1;
        QTest::newRow("made without, shown once it came") << QList<bool>{false, true, false} << 1;
    }

    void followsTheCompositingManager()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            QSKIP("xcompmgr is not installed");
        QFETCH(QList<bool>, compositing);
        QFETCH(int, shownFrom);

        Compositor compositor;
        if (compositing.first())
            QVERIFY(compositor.start());
        platform::ShapedWindow w;
        w.setGeometry(100, 100, 100, 100);
        QVERIFY(w.makeTransparent());
        w.setShape(disc());
        const QPoint corner(3, 3);
        const QPoint centre(50, 50);
        const QPoint lowerRight(75, 75); // far from the corner the shapes start from
        const QPoint softPatch(50, 75);
        const QPoint desktop(600, 500); // on the screen, in its pixels: nothing there

        for (int step = 0; step < compositing.size(); ++step) {
            const bool on = compositing.at(step);
            if (step > 0)
                QVERIFY(on ? compositor.start() : compositor.stop());
            const QByteArray where = QByteArray("step ") + QByteArray::number(step) + (on ? ", composited" : "");
            QTRY_VERIFY2(w.usesAlpha() == on, where);
            if (step < shownFrom)
                continue;
            if (step == shownFrom) {
                w.show();
                QVERIFY(QTest::qWaitForWindowExposed(&w));
            }
            // The bounding shape: the whole square where soft edges can show, cut to shape where
            // they cannot. Where the window takes the pointer (inside both shapes): never the
            // see-through corner.
            QTRY_VERIFY2(shape(w, XCB_SHAPE_SK_BOUNDING).contains(devicePixel(w, corner)) == on, where);
            const QRegion bounding = shape(w, XCB_SHAPE_SK_BOUNDING);
            const QRegion input = bounding & shape(w, XCB_SHAPE_SK_INPUT);
            QVERIFY2(bounding.contains(devicePixel(w, centre)), where);
            QVERIFY2(bounding.contains(devicePixel(w, lowerRight)), where);
            QVERIFY2(!input.contains(devicePixel(w, corner)), where);
            QVERIFY2(input.contains(devicePixel(w, centre)), where);
            QVERIFY2(input.contains(devicePixel(w, lowerRight)), where);
            // On the screen: the desktop through the corner, the picture in the middle, and the
            // patch laid on the desktop with a compositor, on black (the old look) without.
            QVERIFY2(settles([&] { return screenPixel(onScreen(w, corner)) == screenPixel(desktop); }),
                     where + " corner " + text(screenPixel(onScreen(w, corner))).toLatin1());
            QVERIFY2(settles([&] { return near(screenPixel(onScreen(w, centre)), kRed); }), where);
            QVERIFY2(settles([&] { return near(screenPixel(onScreen(w, lowerRight)), kRed); }), where);
            const QRgb under = screenPixel(desktop);
            const QRgb patch =
                on ? qRgb(191 + qRed(under) * 64 / 255, qGreen(under) * 64 / 255, qBlue(under) * 64 / 255)
                   : qRgb(191, 0, 0);
            QVERIFY2(settles([&] { return near(screenPixel(onScreen(w, softPatch)), patch); }),
                     where + " patch " + text(screenPixel(onScreen(w, softPatch))).toLatin1() + " not " +
                         text(patch).toLatin1());
            // The pointer over the corner is over whatever lies below.
            QVERIFY2(windowUnderPointer(onScreen(w, corner)) != xcb_window_t(w.winId()), where);
            QVERIFY2(windowUnderPointer(onScreen(w, centre)) == xcb_window_t(w.winId()), where);
            QVERIFY2(windowUnderPointer(onScreen(w, lowerRight)) == xcb_window_t(w.winId()), where);
        }
    }

    void inputShapeFollowsThePicture_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<QPoint>>("takes");  // points that take the pointer afterwards
        QTest::addColumn<QList<QPoint>>("passes"); // and points that let it through
        QTest::newRow("the same picture again")
            << "same" << QList<QPoint>{{50, 50}, {12, 50}, {75, 75}} << QList<QPoint>{{3, 3}, {96, 96}};
        QTest::newRow("a smaller shape") << "smaller" << QList<QPoint>{{50, 50}, {32, 50}}
                                         << QList<QPoint>{{3, 3}, {20, 50}, {12, 50}};
        QTest::newRow("a picture without mask")
            << "unmasked" << QList<QPoint>{{50, 50}, {3, 3}, {96, 96}} << QList<QPoint>{};
        // At a fractional scale the native size is rounded: the shape covers that window, no more.
        QTest::newRow("a picture without mask, at an odd size")
            << "unmasked, odd" << QList<QPoint>{{50, 50}, {3, 3}, {99, 99}} << QList<QPoint>{};
        QTest::newRow("no picture") << "none" << QList<QPoint>{{50, 50}, {3, 3}} << QList<QPoint>{};
        QTest::newRow("the window made larger")
            << "larger" << QList<QPoint>{{100, 100}, {24, 100}} << QList<QPoint>{{6, 6}, {16, 100}, {190, 190}};
        QTest::newRow("the native window made again")
            << "recreated" << QList<QPoint>{{50, 50}, {12, 50}, {75, 75}} << QList<QPoint>{{3, 3}, {96, 96}};
    }

    void inputShapeFollowsThePicture()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
        QFETCH(QString, change);
        QFETCH(QList<QPoint>, takes);
        QFETCH(QList<QPoint>, passes);
        // As with a compositor: the window keeps its square, so only the input shape cuts.
        platform::overrideTranslucentWindows(true);
        platform::ShapedWindow w;
        w.setGeometry(100, 100, 100, 100);
        w.setShape(disc());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (change == "same") {
            w.setShape(disc());
        } else if (change == "smaller") {
            w.setShape(disc(30));
        } else if (change == "unmasked") {
            w.setShape(platform::Picture::filled(100, 100, Qt::red));
        } else if (change == "unmasked, odd") {
            w.resize(101, 101);
            QTRY_COMPARE(w.size(), QSize(101, 101));
            w.setShape(platform::Picture::filled(101, 101, Qt::red));
        } else if (change == "none") {
            w.clearShape();
        } else if (change == "larger") {
            w.resize(200, 200);
            QTRY_COMPARE(w.size(), QSize(200, 200));
        } else if (change == "recreated") {
            // As when the window moves to another screen of its own X connection.
            const WId before = w.winId();
            w.hide();
            w.windowHandle()->destroy();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.winId() != before);
        }
        QVERIFY(shape(w, XCB_SHAPE_SK_BOUNDING).contains(devicePixel(w, {3, 3})));
        const QRegion input = shape(w, XCB_SHAPE_SK_INPUT);
        for (const QPoint& p : takes)
            QVERIFY2(input.contains(devicePixel(w, p)),
                     qPrintable(QStringLiteral("%1,%2 lets the pointer through").arg(p.x()).arg(p.y())));
        for (const QPoint& p : passes)
            QVERIFY2(!input.contains(devicePixel(w, p)),
                     qPrintable(QStringLiteral("%1,%2 takes the pointer").arg(p.x()).arg(p.y())));
        if (change.startsWith("unmasked"))
            QCOMPARE(input.boundingRect(), QRect(QPoint(0, 0), nativeSize(w)));
    }
};

int main(int argc, char** argv)
{
    const testsupport::OwnXDisplay display(QSize(800, 600));
    QApplication app(argc, argv);
    // A plain desktop colour the picture's colours cannot be taken for.
    if (xcb_connection_t* c = x11::connection()) {
        const uint32_t colour = 0x5d6d7e;
        xcb_change_window_attributes(c, x11::root(c), XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(c, 0, x11::root(c), 0, 0, 0, 0);
        xcb_flush(c);
    }
    TestShapedWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shaped_window.moc"
