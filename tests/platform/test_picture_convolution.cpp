// The separable convolution (truncation and clamping per pass, channel mask, edges) and the
// stretching draw's modes.
#include "platform/picture/picture.h"

#include <QTest>

#include <vector>

using platform::Picture;

namespace {

using Values = std::vector<int>;
using Kernel = std::vector<double>;

// A one-row picture whose red channel holds the values; green and blue hold 77 and 33.
Picture row(const Values& reds)
{
    // qRgb sets alpha to 255, as Format_RGB32 needs.
    QImage img(int(reds.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, 0, qRgb(reds[size_t(x)], 77, 33));
    // No mask, so the convolution tests see only colours.
    return Picture(img);
}

// Only the red channel is read, the one the channel mask 1 in passes() filters.
Values reds(const Picture& p)
{
    Values v;
    for (int x = 0; x < p.width(); ++x)
        v.push_back(qRed(p.image.pixel(x, 0)));
    return v;
}

} // namespace

class TestPictureConvolution : public QObject {
    Q_OBJECT

private slots:
    void passes_data();
    void passes();
    void flatStaysFlat();
    void channelMask();
    void verticalPass();
    void refusedKernels();
    void drawModes_data();
    void drawModes();
    void drawFailures();
};

void TestPictureConvolution::passes_data()
{
    QTest::addColumn<Values>("in");
    QTest::addColumn<Kernel>("horizontal");
    QTest::addColumn<Kernel>("vertical");
    QTest::addColumn<Values>("out");
    // The horizontal kernel runs first and the vertical second; on a one-row picture the vertical
    // pass sees only copies of that row.
    const double third = 1.0 / 3.0;
    // (10 + 10 + 11) / 3 = 10.3 -> 10; (10 + 11 + 20) / 3 = 13.7 -> 13, truncated, not rounded;
    // (11 + 20 + 20) / 3 = 17 with the edge repeated.
    QTest::newRow("truncates") << Values{10, 11, 20} << Kernel{third, third, third} << Kernel{1.0}
                               << Values{10, 13, 17};
    // Even kernel reaches forward: 0.5 * 1 + 0.5 * 2 = 1.5 -> 1, then 0.5 * 2 + 0.5 * 2 = 2;
    // the vertical pass doubles what the first pass truncated: 2 and 4 (not 3 and 4).
    QTest::newRow("truncates per pass") << Values{1, 2} << Kernel{0.5, 0.5} << Kernel{2.0} << Values{2, 4};
    // 200 * 2 = 400 clamps to 255 before the second pass halves it: 127 (not 200).
    QTest::newRow("clamps high per pass") << Values{200} << Kernel{2.0} << Kernel{0.5} << Values{127};
    // -100 clamps to 0 before the second pass negates it: 0 (not 100).
    QTest::newRow("clamps low per pass") << Values{100} << Kernel{-1.0} << Kernel{-1.0} << Values{0};
    // The box blur of the print: a step seen through five taps of 0.2, edges repeated.
    QTest::newRow("box blur at an edge") << Values{0, 0, 0, 0, 250} << Kernel(5, 0.2) << Kernel(5, 0.2)
                                         << Values{0, 0, 50, 100, 150};
}

void TestPictureConvolution::passes()
{
    QFETCH(Values, in);
    QFETCH(Kernel, horizontal);
    QFETCH(Kernel, vertical);
    QFETCH(Values, out);
    // Channel mask 1 filters red only (channelMask shows 1 red, 2 green, 4 blue).
    platform::Convolution filter{horizontal, vertical, 1};
    Picture result;
    QVERIFY(platform::convolve(row(in), filter, result));
    QCOMPARE(reds(result), out);
    // Green stays 77 because channel mask 1 leaves it untouched.
    QCOMPARE(qGreen(result.image.pixel(0, 0)), 77); // not named by the channel mask
}

void TestPictureConvolution::flatStaysFlat()
{
    // Five taps of 0.2 sum to one, so every level must come back unchanged; levels near 255 and
    // odd ones probe that per-pass truncation does not lose a unit.
    for (int level : {1, 3, 100, 128, 199, 254, 255}) {
        Picture flat = Picture::filled(9, 7, QColor(level, level, level));
        // The mask is filled with 40 everywhere; the result must carry it unchanged.
        flat.ensureMask().fill(40);
        Picture result;
        QVERIFY(platform::convolve(flat, platform::Convolution{Kernel(5, 0.2), Kernel(5, 0.2), 7}, result));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                QCOMPARE(result.image.pixel(x, y) & 0xFFFFFFu, flat.image.pixel(x, y) & 0xFFFFFFu);
        QVERIFY(result.hasMask());
        QCOMPARE(int(result.mask.constScanLine(3)[3]), 40);
    }
}

void TestPictureConvolution::channelMask()
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(200, 200, 200));
    const Kernel half{0.5, 0.5};
    struct Case {
        int channels;
        QRgb first;
    };
    // Pixel 0 is (0 + 200) / 2 = 100 in every filtered channel.
    for (const Case& c : {Case{1, qRgb(100, 0, 0)}, Case{2, qRgb(0, 100, 0)}, Case{4, qRgb(0, 0, 100)},
                          Case{5, qRgb(100, 0, 100)}, Case{7, qRgb(100, 100, 100)}, Case{0, qRgb(0, 0, 0)}}) {
        Picture result;
        // The vertical kernel {1.0} leaves each value as the horizontal pass left it.
        QVERIFY(platform::convolve(Picture(img), platform::Convolution{half, Kernel{1.0}, c.channels}, result));
        QCOMPARE(QString::number(result.image.pixel(0, 0), 16), QString::number(c.first, 16));
    }
}

void TestPictureConvolution::verticalPass()
{
    // A column 0, 0, 90: the vertical three-tap average gives 0, 30, 60 (edge repeated).
    QImage img(1, 3, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(0, 1, qRgb(0, 0, 0));
    img.setPixel(0, 2, qRgb(90, 90, 90));
    Picture result;
    QVERIFY(platform::convolve(Picture(img), platform::Convolution{Kernel{1.0}, Kernel(3, 1.0 / 3.0), 7}, result));
    QCOMPARE(qBlue(result.image.pixel(0, 0)), 0);
    QCOMPARE(qBlue(result.image.pixel(0, 1)), 30);
    QCOMPARE(qBlue(result.image.pixel(0, 2)), 60);
}

void TestPictureConvolution::refusedKernels()
{
    const Picture source = row({1, 2, 3});
    Picture result;
    // An empty kernel is refused, and result then holds the source's values.
    QVERIFY(!platform::convolve(source, platform::Convolution{{}, Kernel{1.0}, 7}, result));
    QCOMPARE(reds(result), (Values{1, 2, 3}));
    // 21 taps are refused while 20 are accepted on the next line, so 20 is the longest kernel
    // allowed.
    QVERIFY(!platform::convolve(source, platform::Convolution{Kernel{1.0}, Kernel(21, 0.05), 7}, result));
    QVERIFY(platform::convolve(source, platform::Convolution{Kernel(20, 0.05), Kernel{1.0}, 7}, result));
    // A null source is refused and leaves result null.
    QVERIFY(!platform::convolve(Picture(), platform::Convolution{Kernel{1.0}, Kernel{1.0}, 7}, result));
    QVERIFY(result.isNull());
}

void TestPictureConvolution::drawModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Values>("out");
    // Target reds 0, 255, 100; texture reds 50, 50, 150.
    QTest::newRow("copy") << platform::kDrawCopy << Values{50, 50, 150};
    // Per channel the larger value wins: max(0, 50) = 50, max(255, 50) = 255, max(100, 150) = 150.
    QTest::newRow("lighten: the pattern enters where dark, white stays")
        << platform::kDrawLighten << Values{50, 255, 150};
}

void TestPictureConvolution::drawModes()
{
    QFETCH(int, mode);
    QFETCH(Values, out);
    Picture target = row({0, 255, 100});
    const Picture texture = row({50, 50, 150});
    // The third argument is the source rectangle in the texture and the fourth the destination
    // rectangle in the target.
    QVERIFY(platform::DrawPictureMBS(target, texture, QRect(0, 0, 3, 1), QRect(0, 0, 3, 1), mode));
    QCOMPARE(reds(target), out);

    // Stretched and shifted up-left as the stripes are: a flat 1 x 1 texture covers everything.
    Picture grey = Picture::filled(4, 3, Qt::black);
    // The destination spans x -2..3 and y -1..2, so its visible part is exactly the 4 x 3 target;
    // both modes turn black into 60.
    QVERIFY(platform::DrawPictureMBS(grey, Picture::filled(1, 1, QColor(60, 60, 60)), QRect(0, 0, 1, 1),
                                     QRect(-2, -1, 4 + 2, 3 + 1), mode));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(qRed(grey.image.pixel(x, y)), 60);
}

void TestPictureConvolution::drawFailures()
{
    Picture target = row({0, 255, 100});
    const Picture texture = row({50, 50, 150});
    // Mode 7 is refused, while mode 3 is accepted by the later calls.
    QVERIFY(!platform::DrawPictureMBS(target, texture, QRect(0, 0, 3, 1), QRect(0, 0, 3, 1), 7));
    // Each refused call must leave the target unchanged, as the check after them confirms.
    QVERIFY(!platform::DrawPictureMBS(target, Picture(), QRect(0, 0, 3, 1), QRect(0, 0, 3, 1), 3));
    // An empty destination rectangle is refused.
    QVERIFY(!platform::DrawPictureMBS(target, texture, QRect(0, 0, 3, 1), QRect(0, 0, 0, 1), 3));
    // A source rectangle outside the 3 x 1 texture is refused.
    QVERIFY(!platform::DrawPictureMBS(target, texture, QRect(10, 10, 3, 1), QRect(0, 0, 3, 1), 3));
    QCOMPARE(reds(target), (Values{0, 255, 100}));
    // Wholly outside: drawn, nothing changes.
    QVERIFY(platform::DrawPictureMBS(target, texture, QRect(0, 0, 3, 1), QRect(5, 5, 3, 1), 3));
    QCOMPARE(reds(target), (Values{0, 255, 100}));
}

QTEST_GUILESS_MAIN(TestPictureConvolution)
#include "test_picture_convolution.moc"
