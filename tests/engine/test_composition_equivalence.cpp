// The print is composed in one pass through tables taken from the picture operations. These
// cases run the literal chain of those operations beside it and want the same pixels: paper,
// cover-resize, tint, blur, blend, inverted and darkened vignetting into the mask, black window,
// frame, paper stripes, photo stripes. And a developed print, which keeps only the photo as it
// covers the window, composes the same print from it as from its working photo.

#include "engine/print_blur.h"
#include "engine/print_composer.h"
#include "engine/print_geometry.h"
#include "engine/resizer.h"
#include "fake_desktop.h"

#include <QTest>

#include <random>

namespace {

// Pixels come from a std::mt19937 seeded with seed, one draw per pixel, so equal arguments give
// equal images. With grey, the draw's low byte goes into all three channels; otherwise the whole
// draw is kept with its top byte forced to 0xFF, so every pixel is opaque.
QImage noiseImage(int width, int height, uint32_t seed, bool grey = false)
{
    QImage img(width, height, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t v = rng();
            line[x] = grey ? qRgb(v & 255, v & 255, v & 255) : (v | 0xFF000000u);
        }
    }
    return img;
}

// A frame whose alpha fades over 30 pixels into the photo window, so partial coverage is tested.
platform::PngPicture softFrame()
{
    QImage img(1400, 1700, QImage::Format_ARGB32);
    std::mt19937 rng(3);
    const QRect window = printGeometry::kPhotoWindow;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            int alpha = 255;
            if (window.contains(x, y)) {
                // Inside the window, edge is the distance to the nearest window side, and alpha
                // falls by 9 per pixel of it. Edge 0 gives 255, edge 10 gives 165, edge 28 gives
                // 3, and from edge 29 on the clamp holds it at 0. Outside the window alpha stays
                // 255.
                const int edge =
                    std::min({x - window.left(), window.right() - x, y - window.top(), window.bottom() - y});
                alpha = std::max(0, 255 - edge * 9);
            }
            const uint32_t v = rng();
            line[x] = qRgba(v & 255, (v >> 8) & 255, (v >> 16) & 255, alpha);
        }
    }
    return platform::PngPicture{img};
}

platform::PngPicture vignettingPicture()
{
    QImage img(1400, 1700, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Each offset from (700, 722) is divided by 4 before the two are added, and the sum is
            // taken from 255 with a floor of 0. At (600, 722) d is 25, giving (230, 230, 230). At
            // (800, 722) d is also 25, but the tint gives (230, 225, 220).
            const int d = std::abs(x - 700) / 4 + std::abs(y - 722) / 4;
            // Grey on the left, as vignetting pictures are; tinted on the right.
            const int tint = x < 700 ? 0 : 5;
            img.setPixel(
                x, y, qRgba(std::max(0, 255 - d), std::max(0, 255 - tint - d), std::max(0, 255 - 2 * tint - d), 255));
        }
    return platform::PngPicture{img};
}

// The soft frame, the vignetting picture and a grey stripe texture, made once.
compose::PrintAssets testAssets()
{
    // These statics are built on the first call only. The returned assets hold their addresses,
    // which stay valid for every row of every test.
    static const platform::PngPicture frame = softFrame();
    static const platform::PngPicture vignetting = vignettingPicture();
    static const platform::Picture noise(noiseImage(300, 240, 9, true));
    return {&frame, &vignetting, &noise};
}

// The Part's chain, operation by operation.
platform::Picture literalChain(const compose::PreparedPrint& print, double level, const compose::CompositionSettings& s,
                               const compose::StripeDraws& draws, const compose::PrintAssets& a)
{
    using namespace platform;
    using namespace printGeometry;
    Picture paper = Picture::filled(kPhotoWidth, kPhotoHeight, QColor::fromRgb(kPaperColour));
    Picture photo = globals::globalResizePicture2(print.gOriginal, kPhotoWidth, kPhotoHeight, Qt::black, false, false,
                                                  true, true, 0, Qt::black);
    // The tint works on the resized photo, before any blur.
    photo = ChangeContrastMBS(photo, print.colorR, print.colorG, print.colorB);
    if (s.blur) {
        Picture blurred;
        convolve(photo, compose::printBlurFilter(), blurred);
        photo = blurred;
    }
    // t is the photo's weight and 1 − t is the paper's. Level 0 gives t = 0, paper only, and a
    // level equal to print.steps gives t = 1, the photo only.
    const double t = level * (1.0 / print.steps);
    Picture developed = BlendPicturesMBS(photo, t, paper, 1 - t);
    // The window is made black, so wherever the vignetting mask hides the developed photo, black
    // shows through.
    Picture result = Picture::filled(a.frame->width(), a.frame->height());
    result.fillRect(kPhotoWindow, Qt::black);
    // The vignetting picture has the frame's size. It is inverted, dimmed by vignettingBrightness
    // for this level and value, and then shifted by minus the window's origin so that it lines up
    // with the photo drawn at kPhotoLeft, kPhotoTop.
    developed.drawIntoMask(
        ChangeBrightnessLinearMBS(InvertMBS(a.vignetting->Pict()),
                                  compose::vignettingBrightness(level, print.steps, s.vignettingValue)),
        -kPhotoLeft, -kPhotoTop);
    result.drawPicture(developed, kPhotoLeft, kPhotoTop);
    // The frame goes on last with its own alpha, so its soft edge partly covers the photo inside
    // the window.
    result.drawPicture(a.frame->CombinePictureWithMask(), 0, 0);

    const Picture texture = compose::stripeTexture(*a.texture, draws.k);
    const QRect source(0, 0, a.texture->width(), a.texture->height());
    // The destination starts at (−dx, −dy) and is enlarged by the same amounts, so the texture
    // still reaches the far edges. With draws {k, 37, 411} it runs from (−37, −411) and spans
    // width + 37 by height + 411.
    const QRect dest(-draws.dx, -draws.dy, result.width() + draws.dx, result.height() + draws.dy);
    if (s.noisePaper) {
        // For paper stripes, the texture is drawn into a bitmap of the frame's mask. That bitmap
        // then masks a layer of kPaperStripeColour, which is laid over the result.
        Picture p1 = BitmapMBS(a.frame->Mask());
        DrawPictureMBS(p1, texture, source, dest, 3);
        Picture p2 = Picture::filled(result.width(), result.height(), QColor::fromRgb(compose::kPaperStripeColour));
        p2.drawIntoMask(p1, 0, 0);
        result.drawPicture(p2, 0, 0);
    }
    if (s.noisePhoto) {
        // Photo stripes use the inverse of the frame's mask. The striped picture is inverted and
        // added to the result at full weight.
        Picture p1 = BitmapMBS(InvertMBS(a.frame->Mask()));
        DrawPictureMBS(p1, texture, source, dest, 3);
        result = BlendPicturesMBS(result, 1.0, InvertMBS(p1), 1.0);
    }
    return result;
}

} // namespace

class TestCompositionEquivalence : public QObject {
    Q_OBJECT

private slots:
    void blurIsTheConvolution_data();
    void blurIsTheConvolution();
    void onePassIsTheChain_data();
    void onePassIsTheChain();
    void keptWindowPhotoIsThePhoto_data();
    void keptWindowPhotoIsThePhoto();
};

void TestCompositionEquivalence::blurIsTheConvolution_data()
{
    QTest::addColumn<QSize>("size");
    // The tiny sizes, down to one pixel, put all or most pixels next to a border, where the two
    // blurs must also agree.
    QTest::newRow("1 x 1") << QSize(1, 1);
    QTest::newRow("2 x 3") << QSize(2, 3);
    QTest::newRow("5 x 5") << QSize(5, 5);
    QTest::newRow("7 x 2") << QSize(7, 2);
    QTest::newRow("97 x 61") << QSize(97, 61);
}

void TestCompositionEquivalence::blurIsTheConvolution()
{
    QFETCH(QSize, size);
    const platform::Picture source(
        noiseImage(size.width(), size.height(), uint32_t(size.width() * 31 + size.height())));
    platform::Picture expected;
    QVERIFY(platform::convolve(source, compose::printBlurFilter(), expected));
    // Identity tables leave every channel value as it is, so boxBlur5 is compared on its blur
    // alone.
    std::array<uchar, 256> identity{};
    for (int i = 0; i < 256; ++i)
        identity[size_t(i)] = uchar(i);
    const QImage blurred = compose::boxBlur5(source.image, identity, identity, identity);
    QCOMPARE(blurred.size(), size);
    // QImage comparison also checks the format, so the convolution's result is converted to RGB32
    // first.
    QCOMPARE(blurred, expected.image.convertToFormat(QImage::Format_RGB32));
}

void TestCompositionEquivalence::onePassIsTheChain_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("vignetting");
    QTest::addColumn<bool>("blur");
    QTest::addColumn<bool>("paper");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<int>("k");
    // vignetting is the settings' vignetting value: the rows named lite use 0. k picks the stripe
    // texture, and levels 0 and 1 test the low end of the blend.
    QTest::newRow("level 0") << 0.0 << 1 << false << false << false << 5;
    QTest::newRow("level 137, lite") << 137.0 << 0 << false << false << false << 5;
    QTest::newRow("level 400, strong") << 400.0 << 1 << false << false << false << 5;
    QTest::newRow("level 400, lite, blur") << 400.0 << 0 << true << false << false << 5;
    QTest::newRow("level 250, blur, paper stripes") << 250.0 << 1 << true << true << false << 0;
    QTest::newRow("level 400, photo stripes") << 400.0 << 1 << false << false << true << 1;
    QTest::newRow("level 400, everything") << 400.0 << 0 << true << true << true << 3;
    QTest::newRow("level 1, everything") << 1.0 << 1 << true << true << true << 4;
}

void TestCompositionEquivalence::onePassIsTheChain()
{
    QFETCH(double, level);
    QFETCH(int, vignetting);
    QFETCH(bool, blur);
    QFETCH(bool, paper);
    QFETCH(bool, photo);
    QFETCH(int, k);
    testsupport::ScopedFakeDesktop desktop;
    static const platform::Picture source(noiseImage(1700, 1300, 5));

    compose::PreparedPrint print;
    print.gOriginal = source;
    print.gFichier = QStringLiteral("Clipboard");
    print.colorR = -0.4;
    print.colorG = 0.7;
    print.colorB = -0.1;
    compose::CompositionSettings settings{blur, vignetting, paper, photo};
    const compose::StripeDraws draws{k, 37, 411};
    const compose::PrintAssets assets = testAssets();

    const platform::Picture fast = compose::composePrint(print, level, settings, draws, assets);
    const platform::Picture chain = literalChain(print, level, settings, draws, assets);
    QCOMPARE(fast.size(), chain.size());
    // The one-pass print carries no mask. It must match the chain exactly, pixel for pixel, once
    // the chain's result is in RGB32.
    QVERIFY(!fast.hasMask());
    QCOMPARE(fast.image, chain.image.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(desktop->log(), QStringList{});
}

void TestCompositionEquivalence::keptWindowPhotoIsThePhoto_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("blur");
    QTest::newRow("landscape, full level") << QSize(1700, 1300) << 400.0 << false;
    QTest::newRow("landscape, full level, blur") << QSize(1700, 1300) << 400.0 << true;
    QTest::newRow("3000 x 2000, full level, blur") << QSize(3000, 2000) << 400.0 << true;
    QTest::newRow("portrait, level 137, blur") << QSize(1300, 1900) << 137.0 << true;
    QTest::newRow("the window's own size, full level") << QSize(1216, 1252) << 400.0 << false;
}

void TestCompositionEquivalence::keptWindowPhotoIsThePhoto()
{
    QFETCH(QSize, size);
    QFETCH(double, level);
    QFETCH(bool, blur);
    testsupport::ScopedFakeDesktop desktop;
    compose::PreparedPrint working;
    // The seed is the width, so the two 1700 x 1300 rows get the same pixels.
    working.gOriginal = platform::Picture(noiseImage(size.width(), size.height(), uint32_t(size.width())));
    working.gFichier = QStringLiteral("photo.jpg");
    working.colorR = 0.5;
    working.colorG = -0.2;
    working.colorB = 0.4;
    compose::PreparedPrint kept = working;
    // The kept print has the working print's colour values but no original. Its only photo is
    // whatever windowPhotoOf returns for the window.
    kept.gOriginal = {};
    kept.windowPhoto = compose::windowPhotoOf(working.gOriginal);
    QCOMPARE(kept.windowPhoto.size(), printGeometry::kPhotoWindow.size());
    QCOMPARE(kept.windowPhoto.depth(), 24);

    // Both kinds of stripe are on and the vignetting value is 0, so the kept photo is checked
    // under every layer.
    const compose::CompositionSettings settings{blur, 0, true, true};
    const compose::StripeDraws draws{2, 123, 321};
    const compose::PrintAssets assets = testAssets();
    const platform::Picture fromWorking = compose::composePrint(working, level, settings, draws, assets);
    // The comparison is exact: keeping only the window photo must lose nothing that reaches the
    // print.
    QCOMPARE(compose::composePrint(kept, level, settings, draws, assets).image, fromWorking.image);
    QCOMPARE(desktop->log(), QStringList{});
}

QTEST_MAIN(TestCompositionEquivalence)
#include "test_composition_equivalence.moc"
