// The EXIF reader over TIFF blocks made here: how each tag becomes its key, the failures, the
// four ways to the block, texts kept inside their block, and the orientation query.

#include "exif_fixtures.h"
#include "metadata/exif_info.h"
#include "metadata/exif_read.h"
#include "metadata/resource_fork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace fixtures;
using Entries = QList<TiffEntry>;

namespace {

QVariant value(const EXIFInfo::Dictionary& d, const char* key)
{
    // Dictionary keys are built from a QString in braces, the same form the tests use for Error.
    return d.value({QString::fromLatin1(key)});
}

// A failed read is expected to hold an empty string under every key, numeric keys included,
// whereas completeResult shows numeric keys at 0.0 after a successful read.
bool noKeyFilled(const EXIFInfo::Dictionary& d)
{
    for (const char* key : EXIFInfo::kInfoKeys)
        if (value(d, key) != QVariant(QString()))
            return false;
    return true;
}

} // namespace

class TestExifReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tagValues_data();
    void tagValues();
    void completeResult();
    void failures_data();
    void failures();
    void tooManyEntries();
    void blockPaths_data();
    void blockPaths();
    void temporaryFileRemoved();
    void textsStayInTheirBlock_data();
    void textsStayInTheirBlock();
    void orientationQuery();
    void orientationInIfd0Only_data();
    void orientationInIfd0Only();
    void readsDoNotShareResults();
    void concurrentReaders();

private:
    // Writes into m_dir, so calls with the same name overwrite the earlier file.
    QString jpeg(const QByteArray& tiff, const QString& name = QStringLiteral("photo.jpg"))
    {
        return writeFile(m_dir.path(), name, exifJpeg(tiff));
    }
    QTemporaryDir m_dir;
    QTemporaryDir m_tmp; // the reader's temporary files land here
};

void TestExifReader::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_tmp.isValid());
    // Points TMPDIR at m_tmp for the whole run, so temporaryFileRemoved can find anything the
    // reader leaves behind.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

void TestExifReader::tagValues_data()
{
    QTest::addColumn<Entries>("ifd0");
    QTest::addColumn<Entries>("exif");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // IFD0 holding only the EXIF pointer.
    const Entries base = {exifPointer()};
    auto ex = [](Entries e) { return e; };
    auto row = [&](const char* name, Entries ifd0, Entries exif, const char* key, QVariant v) {
        QTest::newRow(name) << ifd0 << exif << QString::fromLatin1(key) << v;
    };
    // A one-entry sub-directory for rows that test IFD0 tags, so every row has an EXIF
    // sub-directory; without one the read fails, as orientationInIfd0Only shows.
    const Entries none = {shortEntry(40961, 1)};

    // Tag 37377 holds an APEX value: 7 gives 2^-7 = 0.0078125 s, expected as 0.00781. The fourth
    // argument, 10, is the signed rational type.
    row("shutter speed 7/1", base, ex({rationalEntry(37377, 7, 1, 10)}), "Shutter Speed", 0.00781);
    row("exposure time 1/125 stands in", base, ex({rationalEntry(33434, 1, 125)}), "Shutter Speed", 0.008);
    row("shutter speed wins over exposure time", base,
        ex({rationalEntry(33434, 1, 125), rationalEntry(37377, 7, 1, 10)}), "Shutter Speed", 0.00781);
    // APEX aperture 8 is sqrt(2)^8 = 16, and the reader's answer is pinned at 15.999. Maximum
    // aperture 3 gives 2.8284, pinned at 2.828.
    row("aperture 8/1", base, ex({rationalEntry(37378, 8, 1)}), "Aperture", 15.999);
    row("f-number 28/10 stands in", base, ex({rationalEntry(33437, 28, 10)}), "Aperture", 2.8);
    row("max aperture 3/1", base, ex({rationalEntry(37381, 3, 1)}), "Maximum Aperture", 2.828);
    // Bias and distance stay unrounded, unlike brightness, where -2/3 becomes -0.667.
    row("exposure bias -1/3 unrounded", base, ex({rationalEntry(37380, -1, 3, 10)}), "Exposure Bias", -1.0 / 3.0);
    row("subject distance unrounded", base, ex({rationalEntry(37382, 1, 7)}), "Subject Distance", 1.0 / 7.0);
    row("brightness 3 decimals", base, ex({rationalEntry(37379, -2, 3, 10)}), "Brightness", -0.667);
    // A zero or negative denominator gives 0.0.
    row("focal length denominator 0", base, ex({rationalEntry(37386, 50, 0)}), "Focal Length", 0.0);
    row("focal length denominator -3", base, ex({rationalEntry(37386, 1, -3, 10)}), "Focal Length", 0.0);
    // 300/7 = 42.857142..., kept to three decimals.
    row("x resolution 300/7", Entries{rationalEntry(282, 300, 7), exifPointer()}, none, "Horizontal Resolution",
        42.857);
    row("y resolution denominator 0", Entries{rationalEntry(283, 72, 0), exifPointer()}, none, "Vertical Resolution",
        0.0);
    row("ccd resolutions", base, ex({rationalEntry(41486, 4000, 3), rationalEntry(41487, 1, 2)}),
        "Horizontal CCD Resolution", 1333.333);
    row("compressed bits", base, ex({rationalEntry(37122, 5, 2)}), "Compressed Bits Per Pixel", 2.5);
    row("flash absent", base, none, "Flash", "");
    row("flash 0", base, ex({shortEntry(37385, 0)}), "Flash", "No");
    row("flash 7", base, ex({shortEntry(37385, 7)}), "Flash", "Yes, and return light detected");
    // Flash 16 has no text and gives an empty string, like an absent tag.
    row("flash 16", base, ex({shortEntry(37385, 16)}), "Flash", "");
    row("color space 65535", base, ex({shortEntry(40961, 65535)}), "Color Space", "Uncalibrated");
    // 40000 is above 32767, so these rows catch a value read as signed 16 bits; 70000 needs the
    // long type.
    row("iso 40000 stays positive", base, ex({shortEntry(34855, 40000)}), "ISO Rating", 40000.0);
    row("width 40000 short", base, ex({shortEntry(40962, 40000)}), "Width", 40000.0);
    row("height 70000 long", base, ex({longEntry(40963, 70000)}), "Height", 70000.0);
    // A width of type 5 is not read, leaving the default 0.0.
    row("width of type rational reads nothing", base, ex({longEntry(40962, 640, 5)}), "Width", 0.0);
    row("metering mode 3", base, ex({shortEntry(37383, 3)}), "Metering Mode", "spot");
    row("light source 10", base, ex({shortEntry(37384, 10)}), "Light Source", "Flash");
    row("exposure program 2", base, ex({shortEntry(34850, 2)}), "Exposure Program", "Program normal");
    row("ccd unit 3", base, ex({shortEntry(41488, 3)}), "CCD Resolution Unit", "Centimeter");
    row("sensing method 2", base, ex({shortEntry(41495, 2)}), "Image Sensor Type", "One chip color area sensor");
    // The sub-directory walk stops at tag 41495: entries after it are never read, but those before
    // it are.
    row("walk ends at sensing method", base, ex({shortEntry(41495, 2), rationalEntry(41486, 4000, 3)}),
        "Horizontal CCD Resolution", 0.0);
    row("entries before sensing method are read", base, ex({rationalEntry(41486, 4000, 3), shortEntry(41495, 2)}),
        "Horizontal CCD Resolution", 1333.333);
    // The version is read from its four characters: "0210" gives 2.1, while "0221" gives 0.0.
    row("exif version 0210", base, ex({versionEntry(36864, "0210")}), "Version", 2.1);
    row("exif version 0221", base, ex({versionEntry(36864, "0221")}), "Version", 0.0);
    row("flashpix 0100", base, ex({versionEntry(40960, "0100")}), "Flash Pix Version", 1.0);
    row("date original trimmed", base, ex({textEntry(36867, "2008:05:30 15:56:01")}), "Date Time Original",
        "2008:05:30 15:56:01");
    row("date digitized", base, ex({textEntry(36868, "2001:01:01 00:00:00")}), "Date Time Digitized",
        "2001:01:01 00:00:00");
    row("orientation 6", Entries{shortEntry(274, 6), exifPointer()}, none, "Orientation", "Right top");
    row("orientation 9", Entries{shortEntry(274, 9), exifPointer()}, none, "Orientation", "");
    row("resolution unit 2", Entries{shortEntry(296, 2), exifPointer()}, none, "Resolution Unit", "Inch");
    row("make trimmed", Entries{textEntry(271, "  Canon  "), exifPointer()}, none, "Manufacturer", "Canon");
    row("make in the value field", Entries{textEntry(271, "LG"), exifPointer()}, none, "Manufacturer", "LG");
    // Count 5 over eight stored bytes with no zero: the text ends at the count.
    const TiffEntry unclosedModel{272, 2, 5, TiffEntry::Kind::Data, 0, "CanonHHH", true};
    row("model without closing zero stops at its count", Entries{unclosedModel, exifPointer()}, none, "Model", "Canon");
    row("software", Entries{textEntry(305, "GIMP 2.4.5"), exifPointer()}, none, "Software", "GIMP 2.4.5");
    // A text offset of 0 points at the block header and gives an empty string.
    row("software at offset 0", Entries{rawEntry(305, 2, 10, 0), exifPointer()}, none, "Software", "");
    row("date time", Entries{textEntry(306, "2008:07:31 10:05:49"), exifPointer()}, none, "Date Time",
        "2008:07:31 10:05:49");
    row("artist", Entries{textEntry(315, "Someone"), exifPointer()}, none, "Artist", "Someone");
    row("copyright", Entries{textEntry(33432, "(c) Someone"), exifPointer()}, none, "Copyright", "(c) Someone");
    // Orientation 3 then 8: the later entry wins, giving code 8's text.
    row("tag twice keeps the last", Entries{shortEntry(274, 3), shortEntry(274, 8), exifPointer()}, none, "Orientation",
        "Left bottom");
    // IFD0 entries after the EXIF pointer and after tag 34853 are still read.
    row("ifd0 goes on after the pointer",
        Entries{textEntry(271, "Maker"), exifPointer(), longEntry(34853, 4000), shortEntry(274, 6)}, none,
        "Orientation", "Right top");
    // Each directory is walked with its own entry count, whichever one is larger.
    row("sub-directory with more entries than ifd0", base,
        ex({shortEntry(1, 1), shortEntry(2, 2), shortEntry(3, 3), shortEntry(34855, 200)}), "ISO Rating", 200.0);
    row("sub-directory with fewer entries than ifd0",
        Entries{shortEntry(1, 1), shortEntry(2, 2), exifPointer(), shortEntry(3, 3), shortEntry(274, 5)},
        ex({shortEntry(34855, 100)}), "Orientation", "Left top");
    // Tags count only in their own directory: orientation in the sub-directory and ISO in IFD0 are
    // both ignored.
    row("ifd0 tags are not read in the sub-directory", base, ex({shortEntry(274, 6)}), "Orientation", "");
    row("sub-directory tags are not read in ifd0", Entries{shortEntry(34855, 100), exifPointer()}, none, "ISO Rating",
        0.0);
}

void TestExifReader::tagValues()
{
    QFETCH(Entries, ifd0);
    QFETCH(Entries, exif);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    // Every row runs in both byte orders, rewriting photo.jpg each time.
    for (const bool little : {false, true}) {
        const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(jpeg(tiffBlock(little, ifd0, exif)));
        QVERIFY2(!d.contains({"Error"}), qPrintable(d.value({"Error"}).toString()));
        const QVariant actual = d.value({key});
        // Types must match first, so a numeric key can't pass as a string or the other way round.
        // QCOMPARE on doubles is fuzzy, so rounded expectations must match the reader's rounding
        // closely.
        QCOMPARE(actual.typeId(), expected.typeId());
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(actual.toDouble(), expected.toDouble());
        else
            QCOMPARE(actual.toString(), expected.toString());
    }
}

void TestExifReader::completeResult()
{
    // A sub-directory with only tag 1: the read succeeds and nothing is filled.
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(jpeg(tiffBlock(false, {exifPointer()}, {shortEntry(1, 1)})));
    // 34 keys and no Error entry.
    QCOMPARE(d.size(), qsizetype(34));
    const QStringList numbers = {"Horizontal Resolution",
                                 "Vertical Resolution",
                                 "Width",
                                 "Height",
                                 "Shutter Speed",
                                 "Aperture",
                                 "Focal Length",
                                 "Subject Distance",
                                 "ISO Rating",
                                 "Brightness",
                                 "Exposure Bias",
                                 "Maximum Aperture",
                                 "Horizontal CCD Resolution",
                                 "Vertical CCD Resolution",
                                 "Compressed Bits Per Pixel",
                                 "Version",
                                 "Flash Pix Version"};
    for (const char* key : EXIFInfo::kInfoKeys) {
        const QVariant v = value(d, key);
        if (numbers.contains(QLatin1String(key)))
            QCOMPARE(v, QVariant(0.0));
        else
            QCOMPARE(v, QVariant(QString()));
    }
    // Keys ignore letter case.
    QVERIFY(d.contains({"iso rating"}) && d.contains({"FLASH PIX VERSION"}));
}

void TestExifReader::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    const QString dir = m_dir.path();
    // An empty path, a folder and a dangling link each get their own message.
    QTest::newRow("no file") << QString() << "File wasn't found";
    QTest::newRow("folder") << dir << "Can't get folder info";
    const QString alias = QDir(dir).filePath("alias.jpg");
    QFile::link(QDir(dir).filePath("gone.jpg"), alias);
    QTest::newRow("alias leading nowhere") << alias << "Can't get alias file info";
    // A path that simply doesn't exist gets the no-EXIF message, not the not-found one.
    QTest::newRow("missing file") << QDir(dir).filePath("missing.jpg") << "File does not contain EXIF info";
    // A valid block right after a PNG or GIF signature still gives the no-EXIF error.
    QTest::newRow("png") << writeFile(dir, "a.png",
                                      QByteArray::fromHex("89504E470D0A1A0A") +
                                          tiffBlock(false, {exifPointer()}, {shortEntry(1, 1)}))
                         << "File does not contain EXIF info";
    QTest::newRow("gif") << writeFile(dir, "a.gif", "GIF89a" + tiffBlock(false, {exifPointer()}, {shortEntry(1, 1)}))
                         << "File does not contain EXIF info";
    QTest::newRow("jpeg without tiff header")
        << writeFile(dir, "plain.jpg", QByteArray::fromHex("FFD8FFE0FFD9")) << "File does not contain EXIF info";
    QByteArray far = tiffBlock(false, {exifPointer()}, {shortEntry(1, 1)});
    // Bytes 4-7 hold IFD0's offset; in this big-endian block, 0x7FFFFFF0 points far past the end.
    far.replace(4, 4, QByteArray::fromHex("7FFFFFF0"));
    QTest::newRow("ifd0 offset past the end") << jpeg(far, "far.jpg") << "File does not contain EXIF info";
    // Resources without id 1058 give no block.
    QTest::newRow("photoshop without 1058")
        << writeFile(dir, "a.psd", photoshopDocument({{1005, "", "1234"}})) << "File does not contain EXIF info";
    QTest::newRow("eps without 1058") << writeFile(dir, "a.eps", plainEps(hexRecords({{1005, "", "1234"}}), 64, "\r"))
                                      << "File does not contain EXIF info";
}

void TestExifReader::failures()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(path);
    // The lower-case key works because keys ignore case. A failure result has the 34 keys plus
    // Error, with every key empty, and the orientation query is empty as well.
    QCOMPARE(d.value({"error"}).toString(), error);
    QCOMPARE(d.size(), qsizetype(35));
    QVERIFY(noKeyFilled(d));
    QCOMPARE(ExifRead::GetEXIFInfo(path), QString());
}

void TestExifReader::tooManyEntries()
{
    // Offsets and counts past the data read as nothing: the read ends with a result.
    QByteArray pastEnd = tiffBlock(true, {shortEntry(274, 6), rawEntry(282, 5, 1, 0x7FFFFFF0), exifPointer()},
                                   {rawEntry(36867, 2, 20, 0xFFFFFF00)});
    // Bytes 8-9 hold IFD0's entry count, written here as 3 in little-endian order. The resolution
    // and the original date point at 0x7FFFFFF0 and 0xFFFFFF00, far beyond the block, yet the
    // orientation is still read.
    pastEnd.replace(8, 2, QByteArray::fromHex("0300"));
    EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(jpeg(pastEnd, "pastend.jpg"));
    QVERIFY(!d.contains({"Error"}));
    QCOMPARE(value(d, "Orientation").toString(), QStringLiteral("Right top"));
    QCOMPARE(value(d, "Horizontal Resolution").toDouble(), 0.0);

    // An IFD0 of 2000 pointers to one sub-directory of 100 entries would make 200000 visits:
    // more than two full directories, so the block is refused instead of walked.
    Entries sub;
    // Tag 34855 gets the values 0 to 99 in order.
    for (int i = 0; i < 100; ++i)
        sub << shortEntry(34855, uint16_t(i));
    Entries ifd0;
    for (int i = 0; i < 2000; ++i)
        ifd0 << exifPointer();
    // tiffBlock gives every pointer the same offset, so all 2000 lead to the one sub-directory.
    d = EXIFInfo::EXIFInfo(jpeg(tiffBlock(false, ifd0, sub), "pointers.jpg"));
    QCOMPARE(d.value({"Error"}).toString(), QStringLiteral("Error reading EXIF info"));

    // 200 pointers stay within bounds and give the sub-directory's values.
    d = EXIFInfo::EXIFInfo(jpeg(tiffBlock(false, ifd0.mid(0, 200), sub), "pointers.jpg"));
    // The last of the 100 ISO entries, 99, is kept.
    QCOMPARE(value(d, "ISO Rating").toDouble(), 99.0);
}

void TestExifReader::blockPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("companion");
    QTest::addColumn<QString>("orientation");

    // Orientation 6 in the little-endian block and 8 in the big-endian one, so the two orders'
    // rows expect different texts.
    for (const bool little : {false, true}) {
        const QByteArray block =
            tiffBlock(little, {shortEntry(274, little ? 6 : 8), exifPointer()}, {shortEntry(34855, 400)});
        const QString o = little ? "Right top" : "Left bottom";
        const char* order = little ? "II" : "MM";
        // Six carriers hold the same block: a bare TIFF file, a JPEG APP1 segment, Photoshop
        // resource 1058 after an unrelated 1005, EPS hex with CR line ends, DOS EPS with CRLF, and
        // a PNG whose AppleDouble companion holds resource 1058.
        QTest::addRow("tiff %s", order) << "a.tif" << block << QByteArray() << o;
        QTest::addRow("jpeg %s", order) << "a.jpg" << exifJpeg(block) << QByteArray() << o;
        QTest::addRow("photoshop %s", order)
            << "a.psd" << photoshopDocument({{1005, "x", "12"}, {1058, "", block}}) << QByteArray() << o;
        QTest::addRow("eps %s", order) << "a.eps" << plainEps(hexRecords({{1058, "", block}}), 64, "\r") << QByteArray()
                                       << o;
        QTest::addRow("dos eps %s", order)
            << "a.eps" << dosEps(plainEps(hexRecords({{1058, "", block}}), 64, "\r\n")) << QByteArray() << o;
        QTest::addRow("resource fork of a png %s", order)
            << "a.png" << QByteArray::fromHex("89504E470D0A1A0A") << appleDouble("8BIM", 1058, block) << o;
    }
    const QByteArray own = exifJpeg(tiffBlock(false, {shortEntry(274, 3), exifPointer()}, {shortEntry(1, 1)}));
    const QByteArray fork = tiffBlock(true, {shortEntry(274, 6), exifPointer()}, {shortEntry(1, 1)});
    // A companion fork with resource 1058 is used ahead of the JPEG's own block, so code 6 wins
    // over code 3.
    QTest::newRow("resource fork before the file's own block")
        << "b.jpg" << own << appleDouble("8BIM", 1058, fork) << "Right top";
    // With only 1005 in the fork, the file's own block gives code 3, Bottom right.
    QTest::newRow("fork without 1058: the file's own block")
        << "c.jpg" << own << appleDouble("8BIM", 1005, fork) << "Bottom right";
}

void TestExifReader::blockPaths()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, companion);
    QFETCH(QString, orientation);
    // A fresh directory per row keeps one row's ._ companion from reaching another row.
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), name, file);
    // The companion goes beside the file under the ._ prefix.
    if (!companion.isEmpty())
        writeFile(dir.path(), "._" + name, companion);
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(path);
    QVERIFY2(!d.contains({"Error"}), qPrintable(d.value({"Error"}).toString()));
    QCOMPARE(value(d, "Orientation").toString(), orientation);
    // The dictionary and the orientation query must agree.
    QCOMPARE(ExifRead::GetEXIFInfo(path), orientation);
}

void TestExifReader::temporaryFileRemoved()
{
    const QByteArray block = tiffBlock(false, {shortEntry(274, 6), exifPointer()}, {shortEntry(1, 1)});
    const QString eps = writeFile(m_dir.path(), "t.eps", plainEps(hexRecords({{1058, "", block}}), 64, "\r"));
    const QString png = writeFile(m_dir.path(), "t.png", QByteArray::fromHex("89504E470D0A1A0A"));
    writeFile(m_dir.path(), "._t.png", appleDouble("8BIM", 1058, block));
    // Bytes 8-9 are IFD0's entry count in this big-endian block.
    QByteArray broken = block;
    broken.replace(8, 2, QByteArray::fromHex("FFFF")); // a count far past the data
    const QString brokenEps = writeFile(m_dir.path(), "b.eps", plainEps(hexRecords({{1058, "", broken}}), 64, "\r"));

    // Covers an EPS, a resource fork and a failing EPS read, so cleanup must also happen when the
    // read fails.
    for (const QString& path : {eps, png, brokenEps})
        EXIFInfo::EXIFInfo(path);
    // Hidden files count as well.
    QCOMPARE(QDir(m_tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestExifReader::textsStayInTheirBlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("sparseSize"); // the file is padded to this size with a seek; 0: as it is
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Texts without a closing zero, last in their block, counts claiming far more than is there.
    const TiffEntry software{305, 2, 0xFFFFFFFF, TiffEntry::Kind::Data, 0, "Tool 1.0", true};
    // Count 100 over six stored bytes.
    const TiffEntry make{271, 2, 100, TiffEntry::Kind::Data, 0, "Makers", true};
    const QByteArray jfif = QByteArray::fromHex("FFE000104A46494600010100000100010000");
    for (const bool little : {false, true}) {
        const char* order = little ? "II" : "MM";
        // Software comes last, so its text is the last bytes of the block, with no padding, since
        // "Tool 1.0" is 8 bytes.
        const QByteArray block = tiffBlock(little, {shortEntry(274, 6), exifPointer(), software}, {shortEntry(1, 1)});
        QByteArray afterJfif = exifJpeg(block);
        // Inserted right after the SOI marker at byte 2, so the EXIF segment becomes the second
        // segment.
        afterJfif.insert(2, jfif);
        // The padding lies past the APP1 segment, and the text must stop at the segment's end.
        QTest::addRow("jpeg padded to 1.2 GB %s", order)
            << "big.jpg" << exifJpeg(block) << qint64(1'200'000'000) << "Software"
            << "Tool 1.0";
        QTest::addRow("jpeg segment after a JFIF segment %s", order)
            << "jfif.jpg" << afterJfif + "more bytes" << qint64(0) << "Software"
            << "Tool 1.0";
        QTest::addRow("photoshop resource followed by another %s", order)
            << "a.psd" << photoshopDocument({{1058, "", block}, {1005, "", "next"}}) << qint64(0) << "Software"
            << "Tool 1.0";
        // The expected text is 65536 characters: the 8 text bytes and 65528 of the x's that follow
        // the block.
        QTest::addRow("tiff file capped at 64 KiB %s", order)
            << "a.tif" << block + QByteArray(100000, 'x') << qint64(0) << "Software"
            << QString("Tool 1.0" + QByteArray(65536 - 8, 'x'));
        // With no segment around the block, the text runs on to the file's end and takes in the
        // trailing "more bytes".
        QTest::addRow("jpeg block outside any segment: the file bounds it %s", order)
            << "loose.jpg" << QByteArray::fromHex("FFD8") + "loose " + block + "more bytes" << qint64(0) << "Software"
            << "Tool 1.0more bytes";
        // A count of 100 would reach into the EOI marker, but the text ends at the APP1 segment's
        // end with "Makers".
        QTest::addRow("fixed text at the segment end %s", order)
            << "make.jpg" << exifJpeg(tiffBlock(little, {exifPointer(), make}, {shortEntry(1, 1)})) << qint64(0)
            << "Manufacturer"
            << "Makers";
    }
}

void TestExifReader::textsStayInTheirBlock()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), name, file);
    // Seeking to one byte before sparseSize and writing one zero grows the file without writing
    // the gap.
    if (sparseSize > 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(sparseSize - 1) && f.putChar('\0'));
        f.close();
        QCOMPARE(QFileInfo(path).size(), sparseSize);
    }
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(path);
    QVERIFY2(!d.contains({"Error"}), qPrintable(d.value({"Error"}).toString()));
    QCOMPARE(d.value({key}).toString(), expected);
}

void TestExifReader::orientationQuery()
{
    const QString right = jpeg(tiffBlock(false, {shortEntry(274, 6), exifPointer()}, {shortEntry(1, 1)}), "q.jpg");
    QCOMPARE(ExifRead::GetEXIFInfo(right), QStringLiteral("Right top"));
    const QString none = jpeg(tiffBlock(false, {exifPointer()}, {shortEntry(1, 1)}), "q0.jpg");
    QCOMPARE(ExifRead::GetEXIFInfo(none), QString());
    // An empty path answers with an empty string rather than an error.
    QCOMPARE(ExifRead::GetEXIFInfo(QString()), QString());
}

void TestExifReader::orientationInIfd0Only_data()
{
    QTest::addColumn<bool>("little");
    QTest::addColumn<Entries>("ifd0");
    QTest::addColumn<QString>("orientation");

    // Texts for codes 1 to 8 in order, so texts[code - 1] is the expected answer.
    const char* texts[] = {"Top left", "Top right", "Bottom right", "Bottom left",
                           "Left top", "Right top", "Right bottom", "Left bottom"};
    for (const bool little : {false, true}) {
        const char* order = little ? "II" : "MM";
        for (int code = 1; code <= 8; ++code)
            QTest::addRow("%s %d", order, code)
                << little << Entries{textEntry(305, "Editor"), shortEntry(274, uint16_t(code))} << texts[code - 1];
        // Code 9 is outside 1-8 and gives an empty string.
        QTest::addRow("%s code 9", order) << little << Entries{shortEntry(274, 9)} << "";
        QTest::addRow("%s no orientation", order) << little << Entries{textEntry(305, "Editor")} << "";
    }
}

void TestExifReader::orientationInIfd0Only()
{
    QFETCH(bool, little);
    QFETCH(Entries, ifd0);
    QFETCH(QString, orientation);
    // No sub-directory, and IFD0 has no EXIF pointer.
    const QString path = jpeg(tiffBlock(little, ifd0), "ifd0only.jpg");
    // Without an EXIF sub-directory the dictionary says so and keeps every key empty...
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(path);
    QCOMPARE(d.value({"error"}).toString(), QStringLiteral("File does not contain EXIF info"));
    QCOMPARE(d.size(), qsizetype(35));
    QVERIFY(noKeyFilled(d));
    // ...but the photo is still turned by its IFD0 orientation.
    QCOMPARE(ExifRead::GetEXIFInfo(path), orientation);
}

void TestExifReader::readsDoNotShareResults()
{
    // The first file reads successfully; the second has no EXIF sub-directory and fails.
    const QString first = jpeg(tiffBlock(false, {shortEntry(274, 6), exifPointer()}, {shortEntry(1, 1)}), "r1.jpg");
    const QString second = jpeg(tiffBlock(false, {shortEntry(274, 3)}), "r2.jpg");
    const EXIFInfo::Dictionary a = EXIFInfo::EXIFInfo(first);
    const EXIFInfo::Dictionary before = a;
    // EXIFInfo::Info holds the latest result.
    QVERIFY(EXIFInfo::Info.has_value());
    const EXIFInfo::Dictionary b = EXIFInfo::EXIFInfo(second);
    // The dictionary returned earlier is unchanged by the next read, while Info now equals the
    // failed second result.
    QCOMPARE(a, before);
    QCOMPARE(value(a, "Orientation").toString(), QStringLiteral("Right top"));
    QVERIFY(b.contains({"Error"}));
    QCOMPARE(*EXIFInfo::Info, b);
}

void TestExifReader::concurrentReaders()
{
    QStringList paths;
    QStringList expected;
    // Even codes use little-endian blocks and odd codes big-endian ones.
    for (int o = 1; o <= 8; ++o) {
        paths << jpeg(tiffBlock(o % 2 == 0, {shortEntry(274, uint16_t(o)), exifPointer()}, {shortEntry(1, 1)}),
                      QStringLiteral("c%1.jpg").arg(o));
        // The expected texts are computed on the main thread before any reader thread starts.
        expected << EXIFInfo::EXIFOrientation(o);
    }
    // Each thread appends only to its own list, and the vector is sized before the threads start,
    // so no list is moved while threads run.
    std::vector<QStringList> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // 4 threads x 50 rounds x 8 files = 1600 queries.
            for (int round = 0; round < 50; ++round)
                for (const QString& p : paths)
                    seen[size_t(t)] << ExifRead::GetEXIFInfo(p);
        });
    for (std::thread& th : threads)
        th.join();
    // Entry i of every list was read from paths[i % 8], so it must equal that file's text.
    for (const QStringList& s : seen)
        for (qsizetype i = 0; i < s.size(); ++i)
            QCOMPARE(s[i], expected[i % expected.size()]);
}

QTEST_GUILESS_MAIN(TestExifReader)
#include "test_exif_reader.moc"
