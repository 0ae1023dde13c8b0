// Turning by any angle: bounding boxes, backgrounds, masks, and the fit of the print's card.
#include "platform/picture/picture.h"

#include <QTest>

using platform::Picture;

class TestPictureRotate : public QObject {
    Q_OBJECT

private slots:
    void boundingBox_data();
    void boundingBox();
    void cardFitsTheWindow();
    void backgroundAndMask();
    void sameSizeLandsOnEachOther();
    void halfTurnIsExact();
    void nullPicture();
};

void TestPictureRotate::boundingBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("degrees");
    // The expected sizes are w|cos| + h|sin| by w|sin| + h|cos|, rounded up, as the traces below
    // show.
    QTest::addColumn<QSize>("expected");
    QTest::newRow("0") << QSize(150, 182) << 0 << QSize(150, 182);
    QTest::newRow("360") << QSize(150, 182) << 360 << QSize(150, 182);
    QTest::newRow("90") << QSize(150, 182) << 90 << QSize(182, 150);
    QTest::newRow("180") << QSize(150, 182) << 180 << QSize(150, 182);
    QTest::newRow("270") << QSize(150, 182) << 270 << QSize(182, 150);
    QTest::newRow("-90") << QSize(150, 182) << -90 << QSize(182, 150);
    // (150 + 182) / sqrt(2) = 234.76...
    QTest::newRow("45") << QSize(150, 182) << 45 << QSize(235, 235);
    QTest::newRow("-45") << QSize(150, 182) << -45 << QSize(235, 235);
    // 150 cos 20 + 182 sin 20 = 140.95 + 62.25 = 203.2; 150 sin 20 + 182 cos 20 = 51.30 + 171.03 = 222.3
    QTest::newRow("20") << QSize(150, 182) << 20 << QSize(204, 223);
    QTest::newRow("-20") << QSize(150, 182) << -20 << QSize(204, 223);
    QTest::newRow("17") << QSize(150, 182) << 17 << QSize(197, 218);
    // A square of side 2 at 45 degrees: 2.828...
    QTest::newRow("small square") << QSize(2, 2) << 45 << QSize(3, 3);
    // 100 cos 1 + sin 1 = 100.002 gives 101; 100 sin 1 + cos 1 = 2.745 gives 3.
    QTest::newRow("1 degree") << QSize(100, 1) << 1 << QSize(101, 3);
}

void TestPictureRotate::boundingBox()
{
    QFETCH(QSize, size);
    QFETCH(int, degrees);
    QFETCH(QSize, expected);
    QCOMPARE(platform::rotatedSize(size, degrees), expected);
    // RotateMBS must produce exactly the size rotatedSize reports.
    const Picture turned = platform::RotateMBS(Picture::filled(size.width(), size.height()), degrees, Qt::black);
    QCOMPARE(turned.size(), expected);
}

void TestPictureRotate::cardFitsTheWindow()
{
    // At every whole degree in -45..45 the turned 150 x 182 card must fit a 250 x 250 box.
    for (int degrees = -45; degrees <= 45; ++degrees) {
        const QSize s = platform::rotatedSize(QSize(150, 182), degrees);
        QVERIFY2(s.width() <= 250 && s.height() <= 250, qPrintable(QString::number(degrees)));
    }
}

void TestPictureRotate::backgroundAndMask()
{
    Picture card = Picture::filled(150, 182, Qt::black);
    // The new mask is all 0, so the whole card shows before turning.
    card.ensureMask(); // all showing
    // (190, 0, 39) is 0xBE0027, checked at the corner below.
    const Picture turned = platform::RotateMBS(card, 30, QColor(190, 0, 39));
    QVERIFY(turned.hasMask());
    // The corners lie outside the turned card: background colour, hidden.
    QCOMPARE(turned.image.pixel(0, 0) & 0xFFFFFFu, 0xBE0027u);
    // Corners outside the turned card get mask 255, hidden, even though the card itself was fully
    // showing.
    QCOMPARE(int(turned.mask.constScanLine(0)[0]), 255);
    const int last = turned.width() - 1;
    QCOMPARE(int(turned.mask.constScanLine(turned.height() - 1)[last]), 255);
    // The centre is the card: black, showing.
    const QPoint c(turned.width() / 2, turned.height() / 2);
    QCOMPARE(turned.image.pixel(c) & 0xFFFFFFu, 0u);
    QCOMPARE(int(turned.mask.constScanLine(c.y())[c.x()]), 0);

    // Counter-clockwise: a mark at the top-right corner of a wide picture rises to the top.
    Picture marked = Picture::filled(100, 20, Qt::white);
    marked.fillRect(QRect(95, 0, 5, 5), Qt::black);
    const Picture up = platform::RotateMBS(marked, 80, Qt::white);
    int topmost = up.height();
    // The outer condition stops the scan once a dark row is found; the break only leaves the inner
    // loop.
    for (int y = 0; y < up.height() && topmost == up.height(); ++y)
        for (int x = 0; x < up.width(); ++x)
            if (qRed(up.image.pixel(x, y)) < 100) {
                topmost = y;
                break;
            }
    QVERIFY2(topmost < 10, qPrintable(QString::number(topmost)));
}

void TestPictureRotate::sameSizeLandsOnEachOther()
{
    // The shape picture (black) and the card (white, black border) turned by the same angle: where
    // the shape mask hides, the turned card shows its background; where it shows, the card.
    const Picture shape = platform::RotateMBS(Picture::filled(150, 182, Qt::black), 13, Qt::white);
    Picture cardSource = Picture::filled(150, 182, Qt::white);
    const Picture card = platform::RotateMBS(cardSource, 13, Qt::black);
    QCOMPARE(shape.size(), card.size());
    int differing = 0;
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x) {
            const int inShape = 255 - qRed(shape.image.pixel(x, y)); // 255 inside
            const int inCard = qRed(card.image.pixel(x, y));         // 255 inside
            // A difference of 1 is allowed for rounding at the edges.
            if (std::abs(inShape - inCard) > 1)
                ++differing;
        }
    QCOMPARE(differing, 0);
}

void TestPictureRotate::halfTurnIsExact()
{
    QImage img(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    const Picture turned = platform::RotateMBS(Picture(img), 180, Qt::white);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(turned.image.pixel(x, y), img.pixel(4 - x, 2 - y));
}

void TestPictureRotate::nullPicture()
{
    // A null picture comes back null from the general turn, a quarter turn and a mirror.
    QVERIFY(platform::RotateMBS(Picture(), 30, Qt::white).isNull());
    QVERIFY(platform::Rotate90MBS(Picture()).isNull());
    QVERIFY(platform::HMirrorMBS(Picture()).isNull());
}

QTEST_GUILESS_MAIN(TestPictureRotate)
#include "test_picture_rotate.moc"
