// Fitting a photo into a box: placements worked out by hand, and the pictures made from them.
#include "engine/resizer.h"
#include "fake_desktop.h"

#include <QTest>

using platform::Picture;

// Two levels are checked: globals::resizePlacement, which returns only the numbers (scaled,
// placed, resultSize, label), and globals::globalResizePicture2, which draws a Picture. The pixel
// tests expect the same rectangles the placement table gives, such as the 101 x 51 photo at (15,
// 42) in the 131 x 135 box.
class TestResizer : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void photoCoversTheBox_data();
    void photoCoversTheBox();
    void unscaledOnBackground();
    void fitWithoutKeepBox();
    void borderAndLabel();
    void shadowMask();
    void sourceUnchanged();
    void missingPicture();
};

void TestResizer::placement_data()
{
    // fill picks covering the box, scaling by the smaller of the two ratios source / box, over
    // fitting inside it, which scales by the larger. keepBox decides whether the result keeps the
    // box's size or takes the placed photo's.
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("keepBox");
    // In this table scaled is false only when the photo is smaller than the box both ways, and the
    // label is then empty.
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<QSize>("result");
    // The label is the scale as a whole percent, cut down: 1252 / 3000 = 0.417 gives "41 %", and
    // 135 / 200 = 0.675 gives "67 %".
    QTest::addColumn<QString>("label");
    // print and thumb are the two box sizes that photoCoversTheBox also treats as the callers'
    // boxes.
    const QSize print(1216, 1252), thumb(131, 135);
    // rw = 3.289, rh = 2.396: s = rh, pw = int(4000 / rh) = 1669, x = int(-453 / 2) = -226.
    QTest::newRow("4000 x 3000 photo in the print")
        << QSize(4000, 3000) << print << true << true << true << QRect(-226, 0, 1669, 1252) << print << "41 %";
    // Both ratios are 1, so the photo sits at the origin at its own size and the label is "100 %".
    QTest::newRow("box-sized photo") << print << print << true << true << true << QRect(0, 0, 1216, 1252) << print
                                     << "100 %";
    // Twice the box's proportions: s = 2 either way, "50 %".
    QTest::newRow("twice the box") << QSize(2432, 2504) << print << true << true << true << QRect(0, 0, 1216, 1252)
                                   << print << "50 %";
    // Portrait 3000 x 4000: rw = 2.467 < rh = 3.195: s = rw, ph = int(4000 / rw) = 1621, y = int(-369 / 2) = -184.
    QTest::newRow("portrait photo in the print")
        << QSize(3000, 4000) << print << true << true << true << QRect(0, -184, 1216, 1621) << print << "40 %";
    // pw = int(1301 * 1252 / 1252) = 1301: x = int((1216 - 1301) / 2) = int(-42.5) = -42.
    QTest::newRow("odd overflow truncates toward zero")
        << QSize(1301, 1252) << print << true << true << true << QRect(-42, 0, 1301, 1252) << print << "100 %";
    // Nothing is scaled, so the photo is centred in the kept box: x = (131 - 101) / 2 = 15 and y =
    // (135 - 51) / 2 = 42.
    QTest::newRow("smaller both ways: centred, not enlarged")
        << QSize(101, 51) << thumb << true << true << false << QRect(15, 42, 101, 51) << thumb << "";
    // Without keepBox the unscaled result shrinks to the photo's own 101 x 51 and sits at the
    // origin.
    QTest::newRow("smaller both ways without keep box")
        << QSize(101, 51) << thumb << true << false << false << QRect(0, 0, 101, 51) << QSize(101, 51) << "";
    // Smaller in one dimension only: enlarged to cover. rw = 0.763, rh = 1.481: s = rw,
    // ph = int(200 / 0.763) = 262, y = int((135 - 262) / 2) = -63.
    QTest::newRow("narrow photo enlarged to cover")
        << QSize(100, 200) << thumb << true << true << true << QRect(0, -63, 131, 262) << thumb << "131 %";
    // Fit: s = the larger ratio rh, pw = int(100 / 1.481) = 67, x = int(64 / 2) = 32.
    QTest::newRow("fit keeps the box") << QSize(100, 200) << thumb << false << true << true << QRect(32, 0, 67, 135)
                                       << thumb << "67 %";
    // Without keepBox a fitted result is just the scaled photo, 67 x 135 at the origin.
    QTest::newRow("fit without keep box")
        << QSize(100, 200) << thumb << false << false << true << QRect(0, 0, 67, 135) << QSize(67, 135) << "67 %";
    // Fill without keep box: still the box's size.
    QTest::newRow("fill without keep box")
        << QSize(4000, 3000) << print << true << false << true << QRect(-226, 0, 1669, 1252) << print << "41 %";
    // Equal in one dimension counts as scaled.
    QTest::newRow("same height, narrower")
        << QSize(100, 135) << thumb << true << true << true << QRect(0, -20, 131, 176) << thumb << "131 %";
}

// All four fields are compared, so a row fails on any one of the scaled flag, the placement, the
// size or the label.
void TestResizer::placement()
{
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QFETCH(bool, fill);
    QFETCH(bool, keepBox);
    QFETCH(bool, scaled);
    QFETCH(QRect, placed);
    QFETCH(QSize, result);
    QFETCH(QString, label);
    const globals::ResizePlacement p = globals::resizePlacement(source, box, fill, keepBox);
    QCOMPARE(p.scaled, scaled);
    QCOMPARE(p.placed, placed);
    QCOMPARE(p.resultSize, result);
    QCOMPARE(p.label, label);
}

void TestResizer::photoCoversTheBox_data()
{
    QTest::addColumn<QSize>("source");
    QTest::newRow("landscape") << QSize(4000, 3000);
    QTest::newRow("portrait") << QSize(3000, 4000);
    QTest::newRow("box proportions") << QSize(2432, 2504);
    QTest::newRow("enlarged photo") << QSize(1669, 1252);
    QTest::newRow("thin strip") << QSize(5000, 1300);
}

// The first loop checks the numbers for both caller boxes. The rest draws a real picture and
// checks that its four corner pixels carry the photo colour 0xC8B414, which is QColor(200, 180,
// 20).
void TestResizer::photoCoversTheBox()
{
    QFETCH(QSize, source);
    // Every size the callers can pass covers the box whole: no black edge remains.
    for (const QSize box : {QSize(1216, 1252), QSize(131, 135)}) {
        const globals::ResizePlacement p = globals::resizePlacement(source, box, true, true);
        QVERIFY(p.placed.contains(QRect(QPoint(0, 0), box)));
    }
    // A tenth of each side keeps the proportions, and so the covering, while the picture stays
    // small. The thin strip becomes 500 x 130, shorter than the 135 box, so it is enlarged.
    const Picture photo = Picture::filled(source.width() / 10, source.height() / 10, QColor(200, 180, 20));
    // As these tests use them, the arguments after the background colour are: shadow, label, fill,
    // keepBox, border width and border colour.
    const Picture r = globals::globalResizePicture2(photo, 131, 135, Qt::black, false, false, true, true, 0, Qt::black);
    QCOMPARE(r.size(), QSize(131, 135));
    // The & 0xFFFFFF drops the alpha byte, so only the RGB is compared.
    for (const QPoint corner : {QPoint(0, 0), QPoint(130, 0), QPoint(0, 134), QPoint(130, 134)})
        QCOMPARE(r.image.pixel(corner) & 0xFFFFFFu, 0xC8B414u);
    // No shadow was asked for, so no mask is made.
    QVERIFY(!r.hasMask());
}

// A red 101 x 51 photo goes on blue in the 131 x 135 box. It spans columns 15 to 115 and rows 42
// to 92 (15 + 101 - 1 and 42 + 51 - 1), and one pixel beyond either end is background.
void TestResizer::unscaledOnBackground()
{
    const Picture photo = Picture::filled(101, 51, Qt::red);
    const Picture r = globals::globalResizePicture2(photo, 131, 135, Qt::blue, false, false, true, true, 0, Qt::black);
    QCOMPARE(r.size(), QSize(131, 135));
    QCOMPARE(r.image.pixel(14, 42) & 0xFFFFFFu, 0x0000FFu);
    QCOMPARE(r.image.pixel(15, 42) & 0xFFFFFFu, 0xFF0000u);
    QCOMPARE(r.image.pixel(115, 92) & 0xFFFFFFu, 0xFF0000u);
    QCOMPARE(r.image.pixel(116, 92) & 0xFFFFFFu, 0x0000FFu);
    // The border outlines (15, 42, 102, 52): only its right and bottom lines stay visible.
    const Picture b = globals::globalResizePicture2(photo, 131, 135, Qt::blue, false, false, true, true, 1, Qt::green);
    // The outline's right() is 15 + 102 - 1 = 116 and its bottom() is 42 + 52 - 1 = 93, one past
    // the photo's last column and last row.
    QCOMPARE(b.image.pixel(116, 60) & 0xFFFFFFu, 0x00FF00u);
    QCOMPARE(b.image.pixel(60, 93) & 0xFFFFFFu, 0x00FF00u);
    QCOMPARE(b.image.pixel(15, 42) & 0xFFFFFFu, 0xFF0000u);
    // Left of the photo stays background, so no outline is drawn outside column 15.
    QCOMPARE(b.image.pixel(14, 60) & 0xFFFFFFu, 0x0000FFu);
}

// 100 x 200 fitted into 131 x 135 gives 67 x 135, as in the table. Without keepBox that is the
// whole picture; with keepBox the photo spans columns 32 to 98 (32 + 67 - 1) on blue.
void TestResizer::fitWithoutKeepBox()
{
    const Picture photo = Picture::filled(100, 200, Qt::red);
    const Picture r =
        globals::globalResizePicture2(photo, 131, 135, Qt::blue, false, false, false, false, 0, Qt::black);
    QCOMPARE(r.size(), QSize(67, 135));
    QCOMPARE(r.image.pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
    const Picture kept =
        globals::globalResizePicture2(photo, 131, 135, Qt::blue, false, false, false, true, 0, Qt::black);
    QCOMPARE(kept.size(), QSize(131, 135));
    QCOMPARE(kept.image.pixel(31, 60) & 0xFFFFFFu, 0x0000FFu);
    QCOMPARE(kept.image.pixel(32, 60) & 0xFFFFFFu, 0xFF0000u);
    QCOMPARE(kept.image.pixel(98, 60) & 0xFFFFFFu, 0xFF0000u);
    QCOMPARE(kept.image.pixel(99, 60) & 0xFFFFFFu, 0x0000FFu);
}

// 400 x 300 into 200 x 150 halves both ways, which gives the "50 %" label. The border shows on the
// outermost pixels of all four sides, while (1, 1) already shows the grey 0x5A5A5A, which is
// QColor(90, 90, 90).
void TestResizer::borderAndLabel()
{
    const Picture photo = Picture::filled(400, 300, QColor(90, 90, 90));
    const Picture r = globals::globalResizePicture2(photo, 200, 150, Qt::black, false, true, true, true, 5, Qt::green);
    QCOMPARE(r.size(), QSize(200, 150));
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 75), QPoint(100, 149), QPoint(0, 80)})
        QCOMPARE(r.image.pixel(p) & 0xFFFFFFu, 0x00FF00u);
    QCOMPARE(r.image.pixel(1, 1) & 0xFFFFFFu, 0x5A5A5Au);
    // "50 %" in white with a black shadow near the lower right corner, nowhere else.
    int white = 0, black = 0;
    // The scan covers the lower right quarter, short of the border line. The photo's green channel
    // is 90, so counts above 200 and below 40 can only come from the white text and its black
    // shadow.
    for (int y = 100; y < 149; ++y)
        for (int x = 140; x < 199; ++x) {
            const int v = qGreen(r.image.pixel(x, y));
            white += v > 200;
            black += v < 40;
        }
    QVERIFY(white > 5);
    QVERIFY(black > 5);
    // Away from the label, the photo is untouched.
    QCOMPARE(r.image.pixel(50, 50) & 0xFFFFFFu, 0x5A5A5Au);
}

void TestResizer::shadowMask()
{
    // 400 x 300 into 200 x 150, fill: placed (0, 0, 200, 150), shrunk to (3, 3, 194, 144).
    const Picture photo = Picture::filled(400, 300, Qt::red);
    const Picture r = globals::globalResizePicture2(photo, 200, 150, Qt::blue, true, false, true, true, 0, Qt::black);
    QVERIFY(r.hasMask());
    // The mask is read as one byte per pixel, at row y and column x.
    auto m = [&r](int x, int y) { return int(r.mask.constScanLine(y)[x]); };
    QCOMPARE(m(100, 75), 0); // the photo shows
    QCOMPARE(m(3, 3), 0);
    QCOMPARE(m(2, 50), 165); // the three steps outward
    QCOMPARE(m(1, 50), 195);
    QCOMPARE(m(0, 50), 225);
    // On the right the steps are one pixel further out: each rectangle is 1 + 2i wider.
    QCOMPARE(m(197, 50), 165);
    QCOMPARE(m(198, 50), 165);
    QCOMPARE(m(199, 50), 195);
    QCOMPARE(r.image.pixel(1, 50) & 0xFFFFFFu, 0x0000FFu); // background under the fading edge
    // Inside the shrunk rectangle, at x = 3, the photo shows again.
    QCOMPARE(r.image.pixel(3, 50) & 0xFFFFFFu, 0xFF0000u);
}

// copy shares the pixel data through QImage's implicit sharing. A write into photo would detach
// it, and the comparisons below would then fail.
void TestResizer::sourceUnchanged()
{
    Picture photo = Picture::filled(131, 135, Qt::red);
    photo.ensureMask();
    const Picture copy = photo;
    const Picture r = globals::globalResizePicture2(photo, 131, 135, Qt::black, false, false, true, true, 0, Qt::black);
    // Even with a box of the photo's own size and no scaling, the result has its own pixel buffer.
    QVERIFY(r.image.constBits() != photo.image.constBits());
    QCOMPARE(photo.image, copy.image);
    QCOMPARE(photo.mask, copy.mask);
    QCOMPARE(r.image.pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
}

void TestResizer::missingPicture()
{
    // The fake desktop records the messages shown during this test.
    testsupport::ScopedFakeDesktop desktop;
    QVERIFY(
        globals::globalResizePicture2(Picture(), 131, 135, Qt::black, false, false, true, true, 0, Qt::black).isNull());
    QCOMPARE(desktop->messages(), QStringList{"Erreur: objet image manquant"});
    // An empty box: null, without a message.
    const Picture photo = Picture::filled(10, 10);
    // A box of zero width returns null. The message count staying at 1 shows that no second
    // message was shown.
    QVERIFY(globals::globalResizePicture2(photo, 0, 135, Qt::black, false, false, true, true, 0, Qt::black).isNull());
    QCOMPARE(desktop->messages().size(), 1);
}

QTEST_MAIN(TestResizer)
#include "test_resizer.moc"
