// Picture operations on small pictures whose right answers are worked out by hand.
#include "platform/picture/picture.h"

#include <QTest>

#include <vector>

using platform::Picture;

namespace {

// A picture from rows of colours (0xRRGGBB), optionally with a mask from rows of grey values.
Picture make(const std::vector<std::vector<QRgb>>& rows, const std::vector<std::vector<int>>& mask = {})
{
    // rows.front() needs at least one row, and every row is read as being as wide as the first; an
    // empty rows vector is undefined behaviour here.
    const int h = int(rows.size());
    const int w = int(rows.front().size());
    QImage img(w, h, QImage::Format_RGB32);
    // Format_RGB32 keeps its pixels as 0xFFRRGGBB, so the alpha byte is ORed in before each
    // 0xRRGGBB colour is stored.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | rows[size_t(y)][size_t(x)]);
    // m stays a null QImage when no mask rows are given; moves() expects such a picture to report
    // no mask.
    QImage m;
    if (!mask.empty()) {
        // Grayscale8 holds one byte per pixel, so scanLine(y)[x] addresses pixel x directly; grey
        // values outside 0..255 would wrap in the uchar cast.
        m = QImage(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m.scanLine(y)[x] = uchar(mask[size_t(y)][size_t(x)]);
    }
    return Picture(img, m);
}

// The alpha byte is masked off so results compare equal to the bare 0xRRGGBB literals that every
// expectation uses.
std::vector<std::vector<QRgb>> pixelsOf(const Picture& p)
{
    std::vector<std::vector<QRgb>> rows(size_t(p.height()), std::vector<QRgb>(size_t(p.width())));
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            rows[size_t(y)][size_t(x)] = p.image.pixel(x, y) & 0xFFFFFFu;
    return rows;
}

// Reads the mask bytes straight from the scan lines, so it is only called on pictures expected to
// carry a mask as large as the image.
std::vector<std::vector<int>> maskOf(const Picture& p)
{
    std::vector<std::vector<int>> rows(size_t(p.height()), std::vector<int>(size_t(p.width())));
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            rows[size_t(y)][size_t(x)] = p.mask.constScanLine(y)[x];
    return rows;
}

using Rows = std::vector<std::vector<QRgb>>;
using MaskRows = std::vector<std::vector<int>>;

// 3 x 2 with distinct pixels: a b c / d e f
const Rows kSmall = {{0x010203, 0x040506, 0x070809}, {0x0A0B0C, 0x0D0E0F, 0x101112}};
// The grey levels are all distinct, so each move can be checked to carry the mask through the same
// permutation as the colours.
const MaskRows kSmallMask = {{0, 10, 20}, {30, 40, 50}};

// One enumerator per operation lets moves() run every mirror and turn through a single data-driven
// test; RotateByMinus90 checks that a negative angle lands where 270 does.
enum class Op { HMirror, VMirror, Rotate90, Rotate180, Rotate270, RotateBy90, RotateBy270, RotateByMinus90 };

// Every case returns a new Picture; moves() then checks that the source is unchanged.
Picture apply(Op op, const Picture& p)
{
    switch (op) {
    case Op::HMirror:
        return platform::HMirrorMBS(p);
    case Op::VMirror:
        return platform::VMirrorMBS(p);
    case Op::Rotate90:
        return platform::Rotate90MBS(p);
    case Op::Rotate180:
        return platform::Rotate180MBS(p);
    case Op::Rotate270:
        return platform::Rotate270MBS(p);
    case Op::RotateBy90:
        // The white background never shows here, since the expected rows for exact quarter turns
        // hold only source pixels.
        return platform::RotateMBS(p, 90, Qt::white);
    case Op::RotateBy270:
        return platform::RotateMBS(p, 270, Qt::white);
    case Op::RotateByMinus90:
        return platform::RotateMBS(p, -90, Qt::white);
    }
    // Reached only for a value outside the enumerators, giving a default Picture.
    return {};
}

} // namespace

// Registers Op with Qt's meta-type system, which QTest::addColumn<Op> and QFETCH need to store it
// in a test row.
Q_DECLARE_METATYPE(Op)

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void basics();

    void moves_data();
    void moves();

    void contrast_data();
    void contrast();
    void brightness_data();
    void brightness();
    void blend_data();
    void blend();
    void invertAndBitmap();
    void scale();

    void drawPicture_data();
    void drawPicture();
    void drawIntoMask_data();
    void drawIntoMask();
    void pngParts();
    void toArgb();
};

void TestPicture::basics()
{
    // Both the size and a corner pixel are checked: (10, 20, 30) is 0x0A141E.
    Picture p = Picture::filled(4, 3, QColor(10, 20, 30));
    QCOMPARE(p.size(), QSize(4, 3));
    QCOMPARE(p.image.format(), QImage::Format_RGB32);
    QVERIFY(!p.hasMask());
    QCOMPARE(p.image.pixel(3, 2) & 0xFFFFFFu, 0x0A141Eu);
    // A zero width yields a null picture rather than an empty image of another size.
    QVERIFY(Picture::filled(0, 3).isNull());

    p.fillRect(QRect(-2, 1, 4, 10), Qt::black); // clipped to x 0..1, y 1..2
    QCOMPARE(pixelsOf(p),
             (Rows{{0x0A141E, 0x0A141E, 0x0A141E, 0x0A141E}, {0, 0, 0x0A141E, 0x0A141E}, {0, 0, 0x0A141E, 0x0A141E}}));
    // On a maskless picture ensureMask creates a mask of the picture's size filled with 0, which
    // drawPicture treats as fully showing.
    p.ensureMask();
    QCOMPARE(maskOf(p), (MaskRows{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));

    // Members filled directly in other formats are brought to the picture's own.
    Picture direct;
    direct.image = QImage(2, 2, QImage::Format_ARGB32);
    direct.image.fill(0xFF112233u);
    // The image is 2 x 2, so a 5 x 5 mask does not match it.
    direct.mask = QImage(5, 5, QImage::Format_Grayscale8); // wrong size: dropped
    const Picture inverted = platform::InvertMBS(direct);
    QCOMPARE(inverted.image.format(), QImage::Format_RGB32);
    // Inversion is 255 minus each channel: 0x11, 0x22, 0x33 become 0xEE, 0xDD, 0xCC.
    QCOMPARE(inverted.image.pixel(1, 1) & 0xFFFFFFu, 0xEEDDCCu);
    QVERIFY(!inverted.hasMask());
}

void TestPicture::moves_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<MaskRows>("expectedMask");
    // a b c / d e f with a = 0x010203 ... f = 0x101112
    const QRgb a = 0x010203, b = 0x040506, c = 0x070809, d = 0x0A0B0C, e = 0x0D0E0F, f = 0x101112;
    QTest::newRow("mirror left to right")
        << Op::HMirror << Rows{{c, b, a}, {f, e, d}} << MaskRows{{20, 10, 0}, {50, 40, 30}};
    QTest::newRow("mirror top to bottom")
        << Op::VMirror << Rows{{d, e, f}, {a, b, c}} << MaskRows{{30, 40, 50}, {0, 10, 20}};
    // Counter-clockwise: the right column becomes the top row.
    QTest::newRow("quarter turn") << Op::Rotate90 << Rows{{c, f}, {b, e}, {a, d}}
                                  << MaskRows{{20, 50}, {10, 40}, {0, 30}};
    // A half turn reverses the order of both rows and columns.
    QTest::newRow("half turn") << Op::Rotate180 << Rows{{f, e, d}, {c, b, a}} << MaskRows{{50, 40, 30}, {20, 10, 0}};
    // Clockwise: the left column, read bottom to top, becomes the top row (d then a).
    QTest::newRow("clockwise quarter turn")
        << Op::Rotate270 << Rows{{d, a}, {e, b}, {f, c}} << MaskRows{{30, 0}, {40, 10}, {50, 20}};
    // The expected rows equal Rotate90MBS's, so the general rotation must give the same pixels
    // with no blending at quarter turns.
    QTest::newRow("RotateMBS 90 is exact")
        << Op::RotateBy90 << Rows{{c, f}, {b, e}, {a, d}} << MaskRows{{20, 50}, {10, 40}, {0, 30}};
    QTest::newRow("RotateMBS 270 is exact")
        << Op::RotateBy270 << Rows{{d, a}, {e, b}, {f, c}} << MaskRows{{30, 0}, {40, 10}, {50, 20}};
    QTest::newRow("RotateMBS -90 is 270")
        << Op::RotateByMinus90 << Rows{{d, a}, {e, b}, {f, c}} << MaskRows{{30, 0}, {40, 10}, {50, 20}};
}

void TestPicture::moves()
{
    QFETCH(Op, op);
    QFETCH(Rows, expected);
    QFETCH(MaskRows, expectedMask);
    // Every row uses the same 3 x 2 source with a mask, so colours and mask are both checked for
    // each operation.
    const Picture source = make(kSmall, kSmallMask);
    const Picture out = apply(op, source);
    QCOMPARE(pixelsOf(out), expected);
    QCOMPARE(maskOf(out), expectedMask);
    QCOMPARE(pixelsOf(source), kSmall); // the input is left alone
    // Without a mask none appears.
    QVERIFY(!apply(op, make(kSmall)).hasMask());
}

void TestPicture::contrast_data()
{
    QTest::addColumn<double>("xr");
    QTest::addColumn<double>("xg");
    QTest::addColumn<double>("xb");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    // The expectations fit 128 + (c - 128) * (1 + x) per channel, so x = 0 leaves every value
    // unchanged.
    QTest::newRow("0 is identity") << 0.0 << 0.0 << 0.0 << QRgb(0x00807Fu) << QRgb(0x00807Fu);
    QTest::newRow("0 is identity, extremes") << 0.0 << 0.0 << 0.0 << QRgb(0xFF0001u) << QRgb(0xFF0001u);
    // 128 + (c - 128) * 1.5: 228 -> 278 clamps to 255; 28 -> -22 clamps to 0; 138 -> 143.
    QTest::newRow("more contrast clamps") << 0.5 << 0.5 << 0.5 << QRgb(0xE41C8Au) << QRgb(0xFF008Fu);
    // Per channel: red -1 makes it flat 128, green 0 keeps, blue -0.5 halves the distance (48 -> 88).
    QTest::newRow("per channel") << -1.0 << 0.0 << -0.5 << QRgb(0x102030u) << QRgb(0x802058u);
    // 128 + (27 - 128) * 0.8 = 47.2 -> 47; 128 + (200 - 128) * 1.7 = 250.4 -> 250.
    QTest::newRow("rounded") << -0.2 << 0.7 << 0.0 << QRgb(0x1BC800u) << QRgb(0x2FFA00u);
}

void TestPicture::contrast()
{
    QFETCH(double, xr);
    QFETCH(double, xg);
    QFETCH(double, xb);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    // Two equal pixels, one fully showing and one with mask 200; the checked pixel is the masked
    // one, so the mask does not limit where colours change.
    const Picture p = make({{in, in}}, {{0, 200}});
    const Picture r = platform::ChangeContrastMBS(p, xr, xg, xb);
    // Compared as hexadecimal strings so a failure prints the colours in readable form.
    QCOMPARE(QString::number(r.image.pixel(1, 0) & 0xFFFFFFu, 16), QString::number(out, 16));
    QCOMPARE(maskOf(r), (MaskRows{{0, 200}})); // colours only: the mask is kept
}

void TestPicture::brightness_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    // The expectations add x to each channel and clamp to 0..255; at -255 every channel reaches 0.
    QTest::newRow("-255 is black") << -255.0 << QRgb(0xFFFFFFu) << QRgb(0x000000u);
    QTest::newRow("-255 is black, any colour") << -255.0 << QRgb(0x80FF01u) << QRgb(0x000000u);
    QTest::newRow("0 is identity") << 0.0 << QRgb(0x12AB7Fu) << QRgb(0x12AB7Fu);
    // 0x10 + 100 = 116 (0x74); 0xA0 + 100 = 260 and 0xF0 + 100 = 355 both clamp to 255.
    QTest::newRow("brighter clamps at 255") << 100.0 << QRgb(0x10A0F0u) << QRgb(0x74FFFFu);
    // 127 - 128 = -1 clamps to 0, 128 - 128 = 0, 255 - 128 = 127 (0x7F).
    QTest::newRow("darker clamps at 0") << -128.0 << QRgb(0x7F80FFu) << QRgb(0x00007Fu);
    QTest::newRow("fractions round") << -127.6 << QRgb(0x808080u) << QRgb(0x000000u);
    // Beyond the int range (a huge vignetting setting): still clamped, not wrapped around.
    QTest::newRow("far below any int is black") << -274877907072.0 << QRgb(0xFFFFFFu) << QRgb(0x000000u);
    QTest::newRow("far above any int is white") << 274877906688.0 << QRgb(0x000000u) << QRgb(0xFFFFFFu);
}

void TestPicture::brightness()
{
    QFETCH(double, x);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    // A single-pixel picture with no mask is enough for a per-channel change.
    const Picture r = platform::ChangeBrightnessLinearMBS(make({{in}}), x);
    QCOMPARE(QString::number(r.image.pixel(0, 0) & 0xFFFFFFu, 16), QString::number(out, 16));
}

void TestPicture::blend_data()
{
    QTest::addColumn<double>("ws");
    QTest::addColumn<double>("wd");
    QTest::addColumn<QRgb>("out");
    // source 0xC86432 (200, 100, 50), dest 0x1E28FF (30, 40, 255)
    QTest::newRow("(1, 0) is source") << 1.0 << 0.0 << QRgb(0xC86432u);
    QTest::newRow("(0, 1) is dest") << 0.0 << 1.0 << QRgb(0x1E28FFu);
    // 200 * .25 + 30 * .75 = 72.5 -> 73; 100 * .25 + 40 * .75 = 55; 50 * .25 + 255 * .75 = 203.75 -> 204
    QTest::newRow("quarter") << 0.25 << 0.75 << QRgb(0x4937CCu);
    // 200 + 30 = 230 (0xE6), 100 + 40 = 140 (0x8C), 50 + 255 = 305 clamps to 255.
    QTest::newRow("(1, 1) adds and clamps") << 1.0 << 1.0 << QRgb(0xE68CFFu);
    // -1 times the source gives negative channels, all clamped to 0.
    QTest::newRow("negative clamps at 0") << -1.0 << 0.0 << QRgb(0x000000u);
}

void TestPicture::blend()
{
    QFETCH(double, ws);
    QFETCH(double, wd);
    QFETCH(QRgb, out);
    // Only the source carries a mask ({7, 9}); the result keeps it, and both pixels blend alike
    // whatever their mask.
    const Picture source = make({{0xC86432, 0xC86432}}, {{7, 9}});
    const Picture dest = make({{0x1E28FF, 0x1E28FF}});
    const Picture r = platform::BlendPicturesMBS(source, ws, dest, wd);
    QCOMPARE(QString::number(r.image.pixel(0, 0) & 0xFFFFFFu, 16), QString::number(out, 16));
    QCOMPARE(QString::number(r.image.pixel(1, 0) & 0xFFFFFFu, 16), QString::number(out, 16));
    QCOMPARE(maskOf(r), (MaskRows{{7, 9}}));
}

void TestPicture::invertAndBitmap()
{
    const Picture p = make({{0x000000, 0xFF8001}}, {{0, 255}});
    const Picture inv = platform::InvertMBS(p);
    // 0xFF8001 inverts channel by channel to 0x00, 0x7F, 0xFE.
    QCOMPARE(pixelsOf(inv), (Rows{{0xFFFFFF, 0x007FFE}}));
    QCOMPARE(maskOf(inv), (MaskRows{{0, 255}}));
    // Inverting twice returns the original colours.
    QCOMPARE(pixelsOf(platform::InvertMBS(inv)), pixelsOf(p));

    // BitmapMBS copies the colours but drops the mask.
    const Picture bmp = platform::BitmapMBS(p);
    QCOMPARE(pixelsOf(bmp), pixelsOf(p));
    QVERIFY(!bmp.hasMask());
    QVERIFY(bmp.image.constBits() != p.image.constBits()); // a copy, not the same pixels
}

void TestPicture::scale()
{
    // A 4 x 2 picture of two flat halves keeps its halves when halved (area averaging).
    const Picture p = make({{0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}, {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}},
                           {{0, 0, 255, 255}, {0, 0, 255, 255}});
    // ScaleMBS scales only the image, so the result has no mask; ScaleImageAndMaskMBS below scales
    // both.
    const Picture half = platform::ScaleMBS(p, 2, 1);
    QCOMPARE(half.size(), QSize(2, 1));
    QCOMPARE(half.image.format(), QImage::Format_RGB32);
    // Each output pixel covers a 2 x 2 block lying inside one flat half, so averaging gives back
    // that half's colour.
    QCOMPARE(pixelsOf(half), (Rows{{0xFF0000, 0x0000FF}}));
    QVERIFY(!half.hasMask());
    const Picture both = platform::ScaleImageAndMaskMBS(p, 2, 1);
    QCOMPARE(maskOf(both), (MaskRows{{0, 255}}));
    // A flat picture stays flat at any size.
    const Picture big = platform::ScaleImageAndMaskMBS(Picture::filled(3, 3, QColor(9, 99, 199)), 131, 135);
    QCOMPARE(big.size(), QSize(131, 135));
    QCOMPARE(big.image.pixel(130, 134) & 0xFFFFFFu, 0x0963C7u);
    // A zero target width yields a null picture.
    QVERIFY(platform::ScaleMBS(p, 0, 5).isNull());
}

void TestPicture::drawPicture_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<Rows>("expected");
    // 3 x 2 white target, 2 x 2 source of red/green over blue/black; mask 0 shows, 255 hides,
    // 102 shows 153/255 of the source: 255 * 153/255 + 255 * 102/255 ... on white.
    QTest::newRow("plain at origin") << 0 << 0 << false
                                     << Rows{{0xFF0000, 0x00FF00, 0xFFFFFF}, {0x0000FF, 0x000000, 0xFFFFFF}};
    // Source pixel (sx, sy) lands at (sx - 1, sy + 1): only green (1, 0) reaches (0, 1); the other
    // three fall outside.
    QTest::newRow("plain clipped left and top")
        << -1 << 1 << false << Rows{{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0x00FF00, 0xFFFFFF, 0xFFFFFF}};
    // At x = 2 only source column 0 fits, so red and blue fill the target's last column.
    QTest::newRow("plain clipped right") << 2 << 0 << false
                                         << Rows{{0xFFFFFF, 0xFFFFFF, 0xFF0000}, {0xFFFFFF, 0xFFFFFF, 0x0000FF}};
    // At x = 3 the source lies wholly right of the 3-wide target.
    QTest::newRow("outside") << 3 << 0 << false << Rows{{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
    // mask {0, 255 / 102, 0}: red shows, green hidden, blue mixed: (0*153 + 255*102)/255 = 102
    // for red and green, 255 for blue; black shows fully.
    QTest::newRow("through the mask") << 0 << 0 << true
                                      << Rows{{0xFF0000, 0xFFFFFF, 0xFFFFFF}, {0x6666FF, 0x000000, 0xFFFFFF}};
}

void TestPicture::drawPicture()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, masked);
    QFETCH(Rows, expected);
    Picture target = Picture::filled(3, 2, Qt::white);
    const Picture src = masked ? make({{0xFF0000, 0x00FF00}, {0x0000FF, 0x000000}}, {{0, 255}, {102, 0}})
                               : make({{0xFF0000, 0x00FF00}, {0x0000FF, 0x000000}});
    target.drawPicture(src, x, y);
    QCOMPARE(pixelsOf(target), expected);
    // Drawing a picture, masked or not, never gives the target a mask.
    QVERIFY(!target.hasMask());
}

void TestPicture::drawIntoMask_data()
{
    QTest::addColumn<bool>("sourceMasked");
    QTest::addColumn<int>("x");
    QTest::addColumn<MaskRows>("expected");
    // Target mask starts {10, 20, 30}. Source greys: white 255, grey 0x808080 128, black 0.
    QTest::newRow("plain grey levels") << false << 0 << MaskRows{{255, 128, 30}};
    // At x = -1 the white falls off the left, the grey (128) lands on column 0, and columns 1 and
    // 2 keep 20 and 30.
    QTest::newRow("shifted and clipped") << false << -1 << MaskRows{{128, 20, 30}};
    // At x = 2 only the white fits, in the last column.
    QTest::newRow("clipped at the right") << false << 2 << MaskRows{{10, 20, 255}};
    // Source mask {0, 255}: the white writes 255, the grey is hidden and leaves 20.
    QTest::newRow("masked source changes only where it shows") << true << 0 << MaskRows{{255, 20, 30}};
}

void TestPicture::drawIntoMask()
{
    QFETCH(bool, sourceMasked);
    QFETCH(int, x);
    QFETCH(MaskRows, expected);
    // The target colours are flat so that the check after drawing can show they are unchanged.
    Picture target = make({{0x123456, 0x123456, 0x123456}}, {{10, 20, 30}});
    const Picture src = sourceMasked ? make({{0xFFFFFF, 0x808080}}, {{0, 255}}) : make({{0xFFFFFF, 0x808080}});
    target.drawIntoMask(src, x, 0);
    QCOMPARE(maskOf(target), expected);
    QCOMPARE(pixelsOf(target), (Rows{{0x123456, 0x123456, 0x123456}})); // colours untouched

    Picture red = Picture::filled(1, 1);
    // With no mask to begin with, drawIntoMask must create one; maskOf below reads it.
    QVERIFY(!red.hasMask());
    red.drawIntoMask(make({{0xFF0000}}), 0, 0); // (11 * 255 + 16 * 0 + 5 * 0) / 32 = 87
    QCOMPARE(maskOf(red), (MaskRows{{87}}));
}

void TestPicture::pngParts()
{
    platform::PngPicture png;
    png.rgba = QImage(2, 1, QImage::Format_ARGB32);
    png.rgba.setPixel(0, 0, qRgba(10, 20, 30, 255));
    png.rgba.setPixel(1, 0, qRgba(40, 50, 60, 0)); // transparent keeps its colour
    // Pict keeps the colour of the transparent pixel, and has no mask.
    QCOMPARE(pixelsOf(png.Pict()), (Rows{{0x0A141E, 0x28323C}}));
    QVERIFY(!png.Pict().hasMask());
    // Mask renders opacity as grey: alpha 255 becomes black and alpha 0 becomes white.
    QCOMPARE(pixelsOf(png.Mask()), (Rows{{0x000000, 0xFFFFFF}}));
    const Picture both = png.CombinePictureWithMask();
    QCOMPARE(pixelsOf(both), (Rows{{0x0A141E, 0x28323C}}));
    // The combined mask follows the picture's convention: 0 (opaque) shows and 255 (transparent)
    // hides.
    QCOMPARE(maskOf(both), (MaskRows{{0, 255}}));
}

void TestPicture::toArgb()
{
    // The mask becomes alpha: 0 gives alpha 255 and 255 gives alpha 0.
    const QImage argb = make({{0xFF0000, 0x00FF00}}, {{0, 255}}).toArgb();
    QCOMPARE(argb.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(qAlpha(argb.pixel(0, 0)), 255);
    QCOMPARE(qAlpha(argb.pixel(1, 0)), 0);
}

QTEST_GUILESS_MAIN(TestPicture)
#include "test_picture.moc"
