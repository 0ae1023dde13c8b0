#include "platform/desktop/shaped_window.h"

#include <QPainter>
#include <QTest>

namespace {
// A 100 x 100 red picture whose mask shows a centred disc.
platform::Picture disc()
{
    platform::Picture p = platform::Picture::filled(100, 100, Qt::red);
    platform::Picture m = platform::Picture::filled(100, 100, Qt::white);
    QPainter g(&m.image);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawEllipse(QRect(10, 10, 80, 80));
    g.end();
    p.drawIntoMask(m, 0, 0);
    return p;
}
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
        QVERIFY(!w.testAttribute(Qt::WA_TranslucentBackground));
        const QRegion shape = w.mask();
        QVERIFY(shape.contains(QPoint(50, 50)));
        QVERIFY(shape.contains(QPoint(12, 50)));
        QVERIFY(!shape.contains(QPoint(2, 2)));
        QVERIFY(!shape.contains(QPoint(97, 97)));
        w.clearShape();
        QVERIFY(w.mask().isEmpty());
    }
};

QTEST_MAIN(TestShapedWindow)
#include "test_shaped_window.moc"
