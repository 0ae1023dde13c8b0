// The PNG decoder against Qt's own PNG reader, which decoded the program's PNGs before: every
// colour type, bit depth, kind of transparency and interlacing gives the same pixels, and damaged
// files are refused or taken alike. The chunks beside the pixels (gamma, text, ...) change none.
#include "helper_png_fixtures.h"
#include "image_bytes.h"
#include "platform/picture/picture.h"
#include "stderr_capture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

#include <png.h>

#include <random>

using fixtures::PngSpec;

namespace {

// Samples over the whole range of the bit depth; every fifth pixel has the transparent value.
std::vector<int> samplesFor(const PngSpec& spec, int highest)
{
    // Seeding from the colour type and bit depth makes every run produce the same pixels for a
    // given kind. For example, 8-bit RGB (colour type 2) seeds 208. Two specs that share both
    // values get the same random sequence.
    std::mt19937 random(uint(spec.colourType * 100 + spec.bitDepth));
    std::uniform_int_distribution<int> value(0, highest);
    const int channels = fixtures::channelsOf(spec.colourType);
    std::vector<int> samples;
    // Samples are laid out pixel by pixel, one per channel. When a transparent colour is given,
    // pixels 0, 5, 10, … take it channel by channel, so the tRNS case is always exercised. Palette
    // specs have no such colour and draw indexes up to the highest one.
    for (int pixel = 0; pixel < spec.width * spec.height; ++pixel)
        for (int c = 0; c < channels; ++c)
            samples.push_back(!spec.transparent.empty() && pixel % 5 == 0 ? spec.transparent[size_t(c)]
                                                                          : value(random));
    return samples;
}

// highest: the largest sample; by default the bit depth's, or the last palette entry.
QByteArray png(PngSpec spec, int highest = -1)
{
    spec.width = 37; // odd sizes: partly filled bytes and interlacing passes
    spec.height = 23;
    // By default the largest sample is the bit depth's maximum (4 bits gives 15) or the last
    // palette index (7 entries gives 6). A caller can pass a larger value to produce indexes past
    // the palette.
    if (highest < 0)
        highest = spec.palette.empty() ? (1 << spec.bitDepth) - 1 : int(spec.palette.size()) - 1;
    return fixtures::encodePng(spec, samplesFor(spec, highest));
}

// Sixteen-bit samples, every one of the 65536 values in each channel, each channel in another
// order (so that colours meet every alpha): how 16 bits become 8 must match for all of them.
QByteArray everySixteenBitSample(PngSpec spec)
{
    // At 256 × 256 there are exactly 65536 pixels, one for each 16-bit value.
    spec.width = 256;
    spec.height = 256;
    spec.bitDepth = 16;
    const int channels = fixtures::channelsOf(spec.colourType);
    std::vector<int> samples;
    // For channel c the multiplier (2c+1)·40503 is odd, so multiplying modulo 65536 maps the pixel
    // numbers one to one. Adding c·12345 only shifts that mapping, so each channel takes each
    // value exactly once, in its own order.
    for (int pixel = 0; pixel < 65536; ++pixel)
        for (int c = 0; c < channels; ++c)
            samples.push_back(int((uint(pixel) * uint(2 * c + 1) * 40503u + uint(c) * 12345u) & 0xFFFFu));
    return fixtures::encodePng(spec, samples);
}

// Builds a palette of count entries whose red, green and blue come from different multiples of the
// index. Entry 0 is (0, 255, 0) and entry 1 is (37, 244, 5).
std::vector<QRgb> colours(int count)
{
    std::vector<QRgb> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(qRgb(i * 37 % 256, 255 - i * 11 % 256, i * 5 % 256));
    return palette;
}

// How the program read PNG files before: Qt's reader, converted to ARGB32.
QImage qtReader(const QByteArray& bytes)
{
    const testsupport::StderrCapture quiet; // Qt lets libpng print its errors there
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // With format detection off, the "png" handler is used whatever the bytes look like. Input
    // that is not a PNG is therefore refused by the PNG reader itself, not by format detection.
    reader.setDecideFormatFromContent(false);
    QImage image;
    // A refused file yields a null image, which sameAsQtReader reads as "does not decode".
    if (!reader.read(&image))
        return {};
    // Converting to ARGB32 puts Qt's result in the same format that our decoder's rgba must have,
    // so pixel values can be compared directly.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Returns an empty string when both images have the same size and pixels. Otherwise it describes
// the first differing pixel in row order, for example "(3, 0): ff102030, Qt's reader ff102031".
QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3, Qt's reader %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

} // namespace

// Compares each PNG byte string decoded by platform::pngFromBytes with Qt's reader.
class TestPngCodec : public QObject {
    Q_OBJECT

private slots:
    void sameAsQtReader_data();
    void sameAsQtReader();
};

// Each row holds the PNG bytes and whether Qt's reader decodes them. The test requires our decoder
// to agree with Qt's reader on that and on every pixel.
void TestPngCodec::sameAsQtReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");

    // If encoding fails, QVERIFY2 records the failure and returns from the lambda only. That row
    // is left out, but later rows are still added.
    const auto kind = [](const char* name, const PngSpec& spec, int highest = -1) {
        const QByteArray bytes = png(spec, highest);
        QVERIFY2(!bytes.isEmpty(), name);
        QTest::newRow(name) << bytes << true;
    };
    // Uses libpng's colour type constants, so the specs follow the PNG standard's numbering.
    const int grey = PNG_COLOR_TYPE_GRAY, greyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, rgb = PNG_COLOR_TYPE_RGB,
              rgba = PNG_COLOR_TYPE_RGB_ALPHA, palette = PNG_COLOR_TYPE_PALETTE;
    kind("grey 1 bit", {.colourType = grey, .bitDepth = 1});
    kind("grey 2 bits", {.colourType = grey, .bitDepth = 2});
    kind("grey 4 bits", {.colourType = grey, .bitDepth = 4});
    kind("grey 8 bits", {.colourType = grey, .bitDepth = 8});
    kind("grey 16 bits", {.colourType = grey, .bitDepth = 16});
    kind("grey 1 bit, black transparent", {.colourType = grey, .bitDepth = 1, .transparent = {0}});
    kind("grey 1 bit, white transparent", {.colourType = grey, .bitDepth = 1, .transparent = {1}});
    kind("grey 4 bits, one grey transparent", {.colourType = grey, .bitDepth = 4, .transparent = {9}});
    kind("grey 8 bits, one grey transparent", {.colourType = grey, .bitDepth = 8, .transparent = {200}});
    kind("grey 16 bits, one grey transparent", {.colourType = grey, .bitDepth = 16, .transparent = {40000}});
    kind("grey and alpha 8 bits", {.colourType = greyAlpha, .bitDepth = 8});
    kind("grey and alpha 16 bits", {.colourType = greyAlpha, .bitDepth = 16});
    kind("rgb 8 bits", {.colourType = rgb, .bitDepth = 8});
    kind("rgb 8 bits, one colour transparent", {.colourType = rgb, .bitDepth = 8, .transparent = {10, 20, 30}});
    kind("rgb 16 bits", {.colourType = rgb, .bitDepth = 16});
    kind("rgba 8 bits", {.colourType = rgba, .bitDepth = 8});
    kind("rgba 16 bits", {.colourType = rgba, .bitDepth = 16});
    kind("palette 1 bit", {.colourType = palette, .bitDepth = 1, .palette = colours(2)});
    kind("palette 2 bits", {.colourType = palette, .bitDepth = 2, .palette = colours(3)});
    kind("palette 4 bits with alphas",
         {.colourType = palette, .bitDepth = 4, .palette = colours(16), .paletteAlphas = {0, 80, 160, 255, 7}});
    kind("palette 8 bits", {.colourType = palette, .bitDepth = 8, .palette = colours(256)});
    // Indexes reach 255 while the palette has 7 entries, so most indexes point past it. Only 3
    // alphas are given for the 7 entries.
    kind("palette 8 bits, indexes beyond it",
         {.colourType = palette, .bitDepth = 8, .palette = colours(7), .paletteAlphas = {255, 255, 9}}, 255);
    kind("interlaced rgba 8 bits", {.colourType = rgba, .bitDepth = 8, .interlaced = true});
    kind("interlaced rgb 16 bits", {.colourType = rgb, .bitDepth = 16, .interlaced = true});
    kind("interlaced palette 4 bits",
         {.colourType = palette, .bitDepth = 4, .interlaced = true, .palette = colours(16)});
    kind("interlaced grey 2 bits, one grey transparent",
         {.colourType = grey, .bitDepth = 2, .interlaced = true, .transparent = {2}});
    // The chunks beside the pixels are skipped unread: they change no pixel.
    kind("rgba 16 bits, described", {.colourType = rgba, .bitDepth = 16, .described = true});
    kind("rgb 8 bits, one colour transparent, described",
         {.colourType = rgb, .bitDepth = 8, .transparent = {10, 20, 30}, .described = true});
    kind("grey 16 bits, one grey transparent, described",
         {.colourType = grey, .bitDepth = 16, .transparent = {40000}, .described = true});
    kind("interlaced palette 4 bits with alphas, described", {.colourType = palette,
                                                              .bitDepth = 4,
                                                              .interlaced = true,
                                                              .palette = colours(16),
                                                              .paletteAlphas = {0, 80, 160, 255, 7},
                                                              .described = true});

    const auto everySample = [](const char* name, const PngSpec& spec) {
        const QByteArray bytes = everySixteenBitSample(spec);
        QVERIFY2(!bytes.isEmpty(), name);
        QTest::newRow(name) << bytes << true;
    };
    // (Not 16-bit RGB with one colour transparent: Qt 6.4's reader lays its three samples out as
    // four, taking the next pixel's red for alpha.)
    everySample("grey 16 bits, every value", {.colourType = grey});
    everySample("grey 16 bits, every value, one transparent", {.colourType = grey, .transparent = {40000}});
    everySample("grey and alpha 16 bits, every value", {.colourType = greyAlpha});
    everySample("rgb 16 bits, every value", {.colourType = rgb});
    everySample("rgba 16 bits, every value", {.colourType = rgba});
    everySample("interlaced rgba 16 bits, every value", {.colourType = rgba, .interlaced = true});

    // Serves as the intact file from which the damaged rows below are cut or altered.
    const QByteArray whole = png({.colourType = rgba});
    // This is the offset of the first IDAT chunk's type field; its compressed data starts 4 bytes
    // later.
    const int pixels = whole.indexOf("IDAT");
    QByteArray badPixels = whole;
    // Flipping bits inside the compressed pixel data leaves the chunk's stored checksum wrong.
    badPixels[pixels + 10] = char(badPixels[pixels + 10] ^ 0x55);
    QTest::newRow("cut in the pixels") << whole.left(pixels + 40) << false;
    // The IEND chunk has no data, so it is 12 bytes long (length, type and checksum). Dropping
    // those bytes removes it entirely.
    QTest::newRow("no end chunk") << whole.chopped(12) << false;
    // Dropping only IEND's 4-byte checksum must still decode, as it does with Qt's reader.
    QTest::newRow("end chunk without its checksum") << whole.chopped(4) << true;
    QTest::newRow("text chunk with a wrong checksum") << testsupport::pngWithDamagedText(whole) << true;
    QTest::newRow("pixels with a wrong checksum") << badPixels << false;
    // The first 8 bytes are the PNG signature, with no chunks after it.
    QTest::newRow("signature only") << whole.left(8) << false;
    QTest::newRow("text named like a PNG") << QByteArray("just text\n") << false;
}

void TestPngCodec::sameAsQtReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    // Qt's reader runs first. Its verdict must match the row's expectation before our decoder is
    // judged against it.
    const QImage expected = qtReader(bytes);
    QCOMPARE(!expected.isNull(), decodes);
    // The capture starts only after Qt's reader has run, so any errors it prints are not counted
    // here. From this point our decoder must write nothing to stderr.
    const testsupport::StderrCapture terminal;
    const platform::PngPicture ours = platform::pngFromBytes(bytes);
    QCOMPARE(terminal.text(), QByteArray());
    QCOMPARE(ours.isNull(), expected.isNull());
    if (expected.isNull())
        return;
    // Our result must already be ARGB32, because firstDifference compares raw pixel values.
    QCOMPARE(ours.rgba.format(), QImage::Format_ARGB32);
    const QString difference = firstDifference(ours.rgba, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Decoding needs no display, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPngCodec)
#include "test_png_codec.moc"
