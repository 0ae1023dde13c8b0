// The JPEG and PNG decoders: colour spaces, DCT scaling, damaged files and decompression bombs.
#include "helper_jpeg_fixtures.h"
#include "image_bytes.h"
#include "picture_decoding_check.h"
#include "platform/picture/picture.h"
#include "regression_inputs.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <jpeglib.h>

#include <cstdio>

using platform::Picture;

namespace {

// Compares only the red, green and blue channels, each within the tolerance, and ignores alpha.
// JPEG is lossy, so an exact match is not expected; with tolerance 3, (200, 40, 90) and (202, 38,
// 91) match.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Builds a 16 x 16 JPEG at quality 95 in which every pixel carries the same tuple. The tuple has
// one sample for each component, and the tuples are laid out pixel after pixel. A flat picture has
// no edges, so the centre pixel decodes close to the tuple.
QByteArray flat(int components, int colourSpace, std::vector<uchar> sample,
                fixtures::JpegCoding coding = fixtures::JpegCoding::Baseline)
{
    const int w = 16, h = 16;
    std::vector<uchar> samples;
    // The buffer ends up as 16 * 16 * components bytes: 768 for RGB, 1024 for CMYK.
    for (int i = 0; i < w * h; ++i)
        samples.insert(samples.end(), sample.begin(), sample.end());
    return fixtures::encodeJpeg(w, h, components, colourSpace, samples, 95, coding);
}

QByteArray pngBytes(const QImage& img)
{
    return testsupport::encodedImage(img, "PNG");
}

} // namespace

// Each slot with a _data partner runs once for every row that the partner adds.
class TestJpegCodec : public QObject {
    Q_OBJECT

private slots:
    void colourSpaces_data();
    void colourSpaces();
    void fullSizeAndFile();
    void dctScaling_data();
    void dctScaling();
    void decompressionBomb_data();
    void decompressionBomb();
    void truncated_data();
    void truncated();
    void changedUnderTheDecoder_data();
    void changedUnderTheDecoder();
    void garbage_data();
    void garbage();
    void png();
    void pngRefusals();
    void fuzzRegressions_data();
    void fuzzRegressions();
};

// Each row holds a flat file and the colour expected at its centre, whatever colour space or
// coding the file uses.
void TestJpegCodec::colourSpaces_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("rgb") << flat(3, JCS_RGB, {200, 40, 90}) << qRgb(200, 40, 90);
    QTest::newRow("grey") << flat(1, JCS_GRAYSCALE, {123}) << qRgb(123, 123, 123);
    // libjpeg marks CMYK with Adobe's marker; Adobe's CMYK is stored inverted (255 = no ink).
    // Red is no cyan, full magenta and yellow, no black.
    QTest::newRow("cmyk red") << flat(4, JCS_CMYK, {255, 0, 0, 255}) << qRgb(255, 0, 0);
    // C, M and Y at 255 put no ink down in the inverted storage, so only the black sample of 128
    // is left, and the expected result is 128 in every channel.
    QTest::newRow("cmyk grey through black ink") << flat(4, JCS_CMYK, {255, 255, 255, 128}) << qRgb(128, 128, 128);
    using fixtures::JpegCoding;
    // The same colours through progressive and arithmetic coding must come out as the baseline
    // rows do.
    QTest::newRow("rgb progressive") << flat(3, JCS_RGB, {200, 40, 90}, JpegCoding::Progressive) << qRgb(200, 40, 90);
    QTest::newRow("cmyk progressive") << flat(4, JCS_CMYK, {255, 0, 0, 255}, JpegCoding::Progressive)
                                      << qRgb(255, 0, 0);
    QTest::newRow("rgb arithmetic") << flat(3, JCS_RGB, {200, 40, 90}, JpegCoding::Arithmetic) << qRgb(200, 40, 90);
}

// Every colour space, grey and CMYK included, must come out as opaque RGB32 with no mask. Pixel
// (8, 8) is the middle of the 16 x 16 file, and on failure its value is printed in hex.
void TestJpegCodec::colourSpaces()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QRgb, expected);
    const Picture p = platform::jpegFromBytes(jpeg);
    QVERIFY(!p.isNull());
    QCOMPARE(p.size(), QSize(16, 16));
    QCOMPARE(p.image.format(), QImage::Format_RGB32);
    QVERIFY(!p.hasMask());
    QVERIFY2(near(p.image.pixel(8, 8), expected, 3), qPrintable(QString::number(p.image.pixel(8, 8), 16)));
    QCOMPARE(qAlpha(p.image.pixel(8, 8)), 255);
}

void TestJpegCodec::fullSizeAndFile()
{
    // Neither 321 nor 123 is a multiple of the 8-pixel DCT block, so the right and bottom edges
    // fall in partly filled blocks.
    const QByteArray jpeg = fixtures::rgbJpeg(321, 123, 95);
    const Picture p = platform::jpegFromBytes(jpeg);
    QCOMPARE(p.size(), QSize(321, 123));
    // The gradient: red follows x, green follows y.
    QVERIFY(near(p.image.pixel(0, 0), qRgb(0, 0, 0), 12));
    QVERIFY(qRed(p.image.pixel(320, 60)) > 240);
    QVERIFY(qGreen(p.image.pixel(10, 122)) > 240);

    QTemporaryDir dir;
    QFile file(dir.filePath("photo.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    // The file path and the byte path must give exactly the same pixels for the same bytes. A file
    // that does not exist gives a null Picture.
    const Picture fromFile = platform::openAsJpeg(file.fileName());
    QCOMPARE(fromFile.image, p.image);
    QVERIFY(platform::openAsJpeg(dir.filePath("missing.jpg")).isNull());
}

// minimumSize asks for the smallest n/8 scale whose size still covers the request. For an 800 x
// 600 file, 1/8 gives 100 x 75, 2/8 gives 200 x 150, 3/8 gives 300 x 225 and 4/8 gives 400 x 300.
// Above one half the rows expect the full size.
void TestJpegCodec::dctScaling_data()
{
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("expected");
    // A null QSize asks for no scaling.
    QTest::newRow("none") << QSize() << QSize(800, 600);
    QTest::newRow("1/8") << QSize(100, 75) << QSize(100, 75);
    // 1/8 would give only 75 rows, fewer than the 100 asked for, so the next step, 200 x 150, is
    // chosen.
    QTest::newRow("1/4") << QSize(100, 100) << QSize(200, 150);
    QTest::newRow("3/8") << QSize(300, 225) << QSize(300, 225);
    QTest::newRow("1/2") << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("just above half: full") << QSize(401, 300) << QSize(800, 600);
    // 131 x 135 rules out 100 x 75, and 200 x 150 covers both sides.
    QTest::newRow("the print's photo window") << QSize(131, 135) << QSize(200, 150);
}

void TestJpegCodec::dctScaling()
{
    QFETCH(QSize, minimum);
    QFETCH(QSize, expected);
    // Static, so the 800 x 600 file is encoded once for all the rows.
    static const QByteArray jpeg = fixtures::rgbJpeg(800, 600);
    platform::JpegDecodeOptions options;
    options.minimumSize = minimum;
    const Picture p = platform::jpegFromBytes(jpeg, options);
    QCOMPARE(p.size(), expected);
    // Still the same picture: the right edge is red, the bottom green.
    QVERIFY(qRed(p.image.pixel(p.width() - 1, p.height() / 2)) > 230);
    QVERIFY(qGreen(p.image.pixel(p.width() / 2, p.height() - 1)) > 230);
}

void TestJpegCodec::decompressionBomb_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Only the frame header changes, so each file still has just a 16 x 16 scan behind a huge
    // claimed size.
    QTest::newRow("60000 x 60000") << 60000 << 60000;
    // 11000 * 11000 = 121,000,000 pixels, just over kMaxDecodedPixels.
    QTest::newRow("just above the limit") << 11000 << 11000; // 121 megapixels
    // 65500 pixels is under the limit, so only the strict refusal is checked: the scan cannot fill
    // the claimed size.
    QTest::newRow("65500 x 1 is allowed but its data is missing") << 65500 << 1;
}

void TestJpegCodec::decompressionBomb()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // A 16 x 16 file whose frame header claims a huge picture: a few hundred bytes.
    QByteArray jpeg = fixtures::rgbJpeg(16, 16);
    // setFrameSize rewrites the claimed size in place. readJfif confirms the new width, and the
    // file stays under 2000 bytes.
    QVERIFY(fixtures::setFrameSize(jpeg, width, height));
    QVERIFY(jpeg.size() < 2000);
    QCOMPARE(fixtures::readJfif(jpeg).width, width);
    // Strict decoding refuses every row, whether for size or for missing data.
    QVERIFY(platform::jpegFromBytes(jpeg).isNull());
    platform::JpegDecodeOptions lenient;
    lenient.allowDamaged = true;
    // The product is taken in qint64 because 60000 * 60000 = 3,600,000,000 exceeds INT_MAX
    // (2,147,483,647). Only sizes over the limit must also be refused when damage is allowed,
    // which shows the refusal comes from the header and not from the data.
    if (qint64(width) * height > platform::kMaxDecodedPixels) {
        QVERIFY(platform::jpegFromBytes(jpeg, lenient).isNull());
        // Even a request for a small scale is refused: the limit is on the file's own size.
        lenient.minimumSize = QSize(1, 1);
        QVERIFY(platform::jpegFromBytes(jpeg, lenient).isNull());
    }
}

void TestJpegCodec::truncated_data()
{
    // A count of zero or more keeps that many leading bytes; the negative codes keep amounts that
    // depend on the file's length.
    QTest::addColumn<int>("keep"); // bytes kept; -1: half the file; -2: all but the last 2 bytes
    QTest::newRow("empty") << 0;
    QTest::newRow("SOI only") << 2;
    QTest::newRow("inside the headers") << 40;
    QTest::newRow("before the scan") << 300;
    QTest::newRow("half the scan") << -1;
    QTest::newRow("without the end marker") << -2;
}

void TestJpegCodec::truncated()
{
    QFETCH(int, keep);
    const QByteArray whole = fixtures::rgbJpeg(200, 150);
    QVERIFY(whole.size() > 1000);
    // For example, code -2 drops the 2-byte end marker. Even that file is refused under strict
    // decoding.
    const QByteArray cut = whole.left(keep >= 0 ? keep : (keep == -1 ? whole.size() / 2 : whole.size() - 2));
    QVERIFY(platform::jpegFromBytes(cut).isNull());
    // Told to accept damage, the decoder gives libjpeg's repaired picture once there is a scan.
    platform::JpegDecodeOptions lenient;
    lenient.allowDamaged = true;
    const Picture repaired = platform::jpegFromBytes(cut, lenient);
    // Only the cuts inside or after the scan are checked for a full-size repair. For the short
    // cuts, the lenient call only has to return.
    if (keep < 0)
        QCOMPARE(repaired.size(), QSize(200, 150));
}

// Each row describes how the file on disk changes after the decoder has opened it, and what a
// strict and a lenient decode should then give.
void TestJpegCodec::changedUnderTheDecoder_data()
{
    QTest::addColumn<int>("keep");           // bytes left once the file is open; -1 half of it,
                                             // -2 all but the end marker, -3 replaced by another file
    QTest::addColumn<bool>("decodes");       // as a photo is decoded for a print
    QTest::addColumn<bool>("repairedWhole"); // with damage allowed: the picture at its full size
    QTest::newRow("emptied") << 0 << false << false;
    QTest::newRow("start marker only") << 2 << false << false;
    QTest::newRow("headers only") << 300 << false << false;
    QTest::newRow("cut in the middle of the scan") << -1 << false << true;
    QTest::newRow("cut before the end marker") << -2 << false << true;
    // A synced folder puts a new file in its place: the one opened is still read to its end.
    QTest::newRow("replaced") << -3 << true << true;
}

void TestJpegCodec::changedUnderTheDecoder()
{
    QFETCH(int, keep);
    QFETCH(bool, decodes);
    QFETCH(bool, repairedWhole);
    // Large enough that the decoder cannot have read it all before it changes.
    static const QByteArray whole = fixtures::rgbJpeg(2000, 1500, 95);
    QVERIFY2(whole.size() > 256 * 1024, qPrintable(QString::number(whole.size())));
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    bool changed = false;
    // Runs from options.opened, after the decoder has opened the file. It either truncates the
    // file or renames another file over it. std::rename is used because QFile::rename fails when
    // the target name already exists.
    const auto change = [&] {
        if (keep == -3) {
            QFile other(dir.filePath("other.jpg"));
            changed = other.open(QIODevice::WriteOnly) && other.write("not a photo") > 0 && other.flush() &&
                      std::rename(qPrintable(other.fileName()), qPrintable(path)) == 0;
            return;
        }
        // Truncation shrinks the file the decoder already has open, so its remaining reads see the
        // shorter data.
        changed = QFile::resize(path, keep >= 0 ? keep : (keep == -1 ? whole.size() / 2 : whole.size() - 2));
    };
    // Each call writes the whole file again and clears changed, so the second decode starts from
    // an intact file and each QVERIFY(changed) checks that call's own callback. If the write
    // fails, a null Picture is returned and the comparisons below fail.
    const auto decodeWhileChanging = [&](bool allowDamaged) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(whole) != whole.size())
            return Picture();
        file.close();
        changed = false;
        platform::JpegDecodeOptions options;
        options.allowDamaged = allowDamaged;
        options.opened = change;
        return platform::openAsJpeg(path, options);
    };

    const Picture strict = decodeWhileChanging(false);
    QVERIFY(changed);
    // Under strict decoding only the replaced file decodes, because the open handle still reads
    // the original data. Its pixels then equal a decode of the same bytes from memory.
    QCOMPARE(!strict.isNull(), decodes);
    if (decodes)
        QCOMPARE(strict.image, platform::jpegFromBytes(whole).image);
    const Picture lenient = decodeWhileChanging(true);
    QVERIFY(changed);
    // With damage allowed, both cuts inside the scan still give a 2000 x 1500 picture.
    QCOMPARE(lenient.isNull(), !repairedWhole);
    if (repairedWhole)
        QCOMPARE(lenient.size(), QSize(2000, 1500));
}

void TestJpegCodec::garbage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text named like a JPEG") << QByteArray("This is not a picture at all.\n");
    QTest::newRow("SOI then zeros") << (QByteArray("\xFF\xD8", 2) + QByteArray(500, '\0'));
    QByteArray scrambled = fixtures::rgbJpeg(64, 64);
    // Sets every seventh byte from the middle to 0xFF, stopping before the last two bytes so the
    // end marker stays intact. In scan data, 0xFF begins a marker.
    for (int i = scrambled.size() / 2; i < scrambled.size() - 2; i += 7)
        scrambled[i] = char(0xFF);
    QTest::newRow("scrambled scan") << scrambled;
    QByteArray badTables = fixtures::rgbJpeg(64, 64);
    const int dqt = fixtures::findMarker(badTables, 0xDB);
    badTables[dqt + 4] = char(0x7F); // an impossible table number and precision
    QTest::newRow("bad quantisation table") << badTables;
}

// Strict decoding must refuse every row. The lenient result is ignored, because the only
// requirement is that the call returns.
void TestJpegCodec::garbage()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(platform::jpegFromBytes(bytes).isNull());
    platform::JpegDecodeOptions lenient;
    lenient.allowDamaged = true;
    platform::jpegFromBytes(bytes, lenient); // whatever it gives, it returns
}

void TestJpegCodec::png()
{
    // A 3 x 2 picture: pixel (1, 1) is fully transparent, pixel (2, 1) has alpha 128, and the rest
    // are opaque.
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgba(10, 200, 30, 255));
    img.setPixel(1, 1, qRgba(90, 80, 70, 0));
    img.setPixel(2, 1, qRgba(90, 80, 70, 128));
    const platform::PngPicture png = platform::pngFromBytes(pngBytes(img));
    QCOMPARE(png.width(), 3);
    QCOMPARE(png.height(), 2);
    QCOMPARE(png.rgba.format(), QImage::Format_ARGB32);
    const Picture both = png.CombinePictureWithMask();
    // The alpha byte is masked off, and 0x0AC81E is (10, 200, 30), the fill colour.
    QCOMPARE(both.image.pixel(0, 0) & 0xFFFFFFu, 0x0AC81Eu);
    // The mask is 255 minus alpha: opaque gives 0, alpha 0 gives 255, and alpha 128 gives 127.
    QCOMPARE(int(both.mask.constScanLine(0)[0]), 0);
    QCOMPARE(int(both.mask.constScanLine(1)[1]), 255);
    QCOMPARE(int(both.mask.constScanLine(1)[2]), 127);

    QTemporaryDir dir;
    QVERIFY(img.save(dir.filePath("frame.png")));
    // A file saved by QImage must decode to the same RGBA as the encoded bytes from memory.
    QCOMPARE(platform::openAsPng(dir.filePath("frame.png")).rgba, png.rgba);
    // A JPEG is not a PNG.
    QVERIFY(platform::pngFromBytes(fixtures::rgbJpeg(8, 8)).isNull());
}

void TestJpegCodec::pngRefusals()
{
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(qRgba(1, 2, 3, 200));
    const QByteArray bytes = pngBytes(img);
    // Half a file, a 20-byte start and an empty array must each be refused.
    QVERIFY(platform::pngFromBytes(bytes.left(bytes.size() / 2)).isNull());
    QVERIFY(platform::pngFromBytes(bytes.left(20)).isNull());
    QVERIFY(platform::pngFromBytes(QByteArray()).isNull());

    // The header claims 60000 x 60000 with a correct checksum: refused from the header alone.
    const QByteArray bomb = testsupport::pngClaimingSize(img, 60000, 60000);
    // The bomb's header checksum is valid, so the refusal can only come from the claimed size.
    QVERIFY(!bomb.isEmpty());
    QVERIFY(platform::pngFromBytes(bomb).isNull());
}

void TestJpegCodec::fuzzRegressions_data()
{
    // Adds one row for each stored input under the source tree's regressions folder.
    testsupport::addRegressionRows(QStringLiteral(KELVARA_SOURCE_DIR "/tests/platform/regressions"));
}

void TestJpegCodec::fuzzRegressions()
{
    // Each input is replayed through picturedecoding::fault with a temporary directory of its own,
    // which is removed when the lambda returns.
    testsupport::replayRegression([](const QByteArray& input) {
        QTemporaryDir dir;
        return picturedecoding::fault(input, dir.path());
    });
}

QTEST_GUILESS_MAIN(TestJpegCodec)
#include "test_jpeg_codec.moc"
