// The file-type sniffer, test by test in its order, its name rules, and the hex decoder.

#include "exif_fixtures.h"
#include "metadata/enable_info.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns `offset` fill bytes, then `bytes`, then more fill until the size reaches `total`. For
// example, at(80, "CT", 100) is 80 'x', "CT" and 18 'x'. A total already reached adds nothing.
QByteArray at(qsizetype offset, const QByteArray& bytes, qsizetype total = 0, char fill = 'x')
{
    QByteArray out(offset, fill);
    out += bytes;
    if (out.size() < total)
        out += QByteArray(total - out.size(), fill);
    return out;
}

// Lookup given to the sniffer. It reports "JPEG" for any path ending in ".jpg" in any case, and
// empty text otherwise.
QString macTypeJpegForJpg(const QString& path)
{
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? QStringLiteral("JPEG") : QString();
}

} // namespace

class TestFileType : public QObject {
    Q_OBJECT
private slots:
    void magic_data();
    void magic();
    void unreadable();
    void macFileType();
    void hexToString_data();
    void hexToString();
};

// Row names start with the number of the sniffer check they exercise, in the order the checks run.
// Near-miss rows next to each signature must give nothing. The last rows cover the rules by file
// name, which apply only when no bytes match.
void TestFileType::magic_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");

    const QByteArray hx = QByteArray::fromHex("");
    auto h = [](const char* hex) { return QByteArray::fromHex(hex); };
    // The footer text is 17 characters plus a NUL, placed after 40 filler bytes. The file
    // therefore ends in the 18-byte Targa signature.
    const QByteArray targa = at(40, "TRUEVISION-XFILE.") + '\0';

    QTest::newRow("1 tiff big-endian") << "a.bin" << h("4D4D002A00000008") << "TIFF";
    QTest::newRow("1 tiff lower-case mm") << "a.bin" << h("6D6D002A00000008") << "TIFF";
    QTest::newRow("2 tiff little-endian") << "a.bin" << h("49492A0008000000") << "TIFF";
    QTest::newRow("3 jpeg") << "a.bin" << h("FFD8FFE000104A464946") << "JPEG";
    // Magic bytes outrank the name. A JPEG signature in a file named .tga is still JPEG. The .tga
    // rule only applies when no check matched, as in "empty, .tga".
    QTest::newRow("3 jpeg named .tga") << "photo.tga" << h("FFD8FFDB") << "JPEG";
    QTest::newRow("4 sgi") << "a.bin" << h("01DA0101") << "SGI ";
    QTest::newRow("5 bmp") << "a.bin" << QByteArray("BM6\0\0\0", 6) << "BMP ";
    QTest::newRow("6 png") << "a.bin" << h("89504E470D0A1A0A") << "PNG ";
    QTest::newRow("7 targa footer") << "a.bin" << targa << "TPIC";
    QTest::newRow("7 targa footer lower-case") << "a.bin" << at(40, "truevision-xfile.") + '\0' << "TPIC";
    // Without the dot the footer is one byte short. The file's last 18 bytes then begin with an
    // 'x' and do not match.
    QTest::newRow("7 footer off by one") << "a.bin" << at(40, "TRUEVISION-XFILE") + '\0' << "";
    QTest::newRow("7 file shorter than 18 bytes") << "a.bin" << QByteArray("RUEVISION-XFILE.") + '\0' << "";
    QTest::newRow("8 photoshop") << "a.bin" << QByteArray("8BPS\0\1", 6) << "8BPS";
    QTest::newRow("8 photoshop named .tga") << "b.TGA" << QByteArray("8BPS\0\1", 6) << "8BPS";
    QTest::newRow("9 gif87a") << "a.bin" << QByteArray("GIF87a") << "GIFf";
    QTest::newRow("9 gif89a") << "a.bin" << QByteArray("GIF89a") << "GIFf";
    QTest::newRow("9 lower-case gif89a") << "a.bin" << QByteArray("gif89a") << "GIFf";
    QTest::newRow("9 GIF8 alone") << "a.bin" << QByteArray("GIF8") << "";
    QTest::newRow("10 plain eps") << "a.bin" << QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n") << "EPSF";
    QTest::newRow("11 dos eps") << "a.bin" << h("C5D0D3C620000000") << "EPSF";
    // These bytes are the DOS EPS bytes with 0x20 added to each. They give no match, so this check
    // compares bytes exactly, unlike the case-folding TIFF, Targa, GIF and CT checks.
    QTest::newRow("11 dos eps lower-case letters do not fold") << "a.bin" << h("E5F0F3E620000000") << "";
    // Each of checks 12 and 13 reads the two letters at its own fixed offset. At 1161, one byte
    // early, nothing is found. The trailing fill keeps the file long enough for the read.
    QTest::newRow("12 CT at 80") << "a.bin" << at(80, "CT", 100) << "..CT";
    QTest::newRow("12 LW at 80") << "a.bin" << at(80, "LW", 100) << "LINE";
    QTest::newRow("12 ct at 80") << "a.bin" << at(80, "ct", 100) << "..CT";
    QTest::newRow("13 CT at 1162") << "a.bin" << at(1162, "CT", 1200) << "..CT";
    QTest::newRow("13 LW at 1162") << "a.bin" << at(1162, "LW", 1200) << "LINE";
    QTest::newRow("13 CT at 1161") << "a.bin" << at(1161, "CT", 1200) << "";
    QTest::newRow("14 jpeg 2000") << "a.bin" << h("0000000C6A5020200D0A870A00000014") << "jp2k";
    // The file is filled with NULs so that only the bytes at offset 522 can match. The version 1
    // row shows that those bytes alone are not enough.
    QTest::newRow("15 pict v2") << "a.bin" << at(522, h("001102FF0C00"), 600, '\0') << "PICT";
    QTest::newRow("15 pict v1") << "a.bin" << at(522, h("1101A0"), 600, '\0') << "";
    QTest::newRow("16 pcx 0") << "a.bin" << h("0A000101") << "PCX ";
    QTest::newRow("16 pcx 2") << "a.bin" << h("0A020101") << "PCX ";
    QTest::newRow("16 pcx 3") << "a.bin" << h("0A030101") << "PCX ";
    QTest::newRow("16 pcx 5") << "a.bin" << h("0A050101") << "PCX ";
    // Only the second bytes 0, 2, 3 and 5 are accepted as PCX; 4 gives nothing.
    QTest::newRow("16 pcx 4 unknown") << "a.bin" << h("0A040101") << "";
    QTest::newRow("one byte") << "a.bin" << h("FF") << "";
    // Empty or unknown content falls through every magic check to the name rules. The extension is
    // matched in any case and needs its dot: .tga gives TPIC, .mac gives PTNG and .pix gives APIX.
    // A name merely ending in "pix" gives nothing, and .jpg has no rule.
    QTest::newRow("empty, .tga") << "x.tga" << hx << "TPIC";
    QTest::newRow("empty, .TgA") << "x.TgA" << hx << "TPIC";
    QTest::newRow("unknown, .mac") << "old.mac" << QByteArray("hello") << "PTNG";
    QTest::newRow("unknown, .pix") << "scan.pix" << QByteArray("hello") << "APIX";
    QTest::newRow("unknown, .PIX") << "SCAN.PIX" << QByteArray("hello") << "APIX";
    QTest::newRow("unknown, pix without dot") << "scanpix" << QByteArray("hello") << "";
    QTest::newRow("empty, no name rule") << "x.jpg" << hx << "";
}

// Each row writes its bytes to a fresh file under its own name, because the sniffer uses both the
// path and the content.
void TestFileType::magic()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(EnableInfo::ii_GetFileType(fixtures::writeFile(dir.path(), name, bytes)), code);
}

// A missing file, a folder and an empty path all give an empty code. The missing file ends in
// .tga, which shows the name rule is not applied when the file can't be read.
void TestFileType::unreadable()
{
    QTemporaryDir dir;
    QCOMPARE(EnableInfo::ii_GetFileType(dir.filePath("missing.tga")), QString());
    QCOMPARE(EnableInfo::ii_GetFileType(dir.path()), QString());
    QCOMPARE(EnableInfo::ii_GetFileType(QString()), QString());
}

// Both results are taken before the lookup is removed. A failing QCOMPARE returns at once and
// would otherwise leave the lookup installed. The final call shows the same file is unknown again
// once the lookup is cleared.
void TestFileType::macFileType()
{
    QTemporaryDir dir;
    const QString plain = fixtures::writeFile(dir.path(), "noise.jpg", "hello");
    const QString pcx = fixtures::writeFile(dir.path(), "pcx.jpg", QByteArray::fromHex("0A050101"));
    EnableInfo::setMacFileTypeLookup(macTypeJpegForJpg);
    const QString byLookup = EnableInfo::ii_GetFileType(plain);
    const QString byMagic = EnableInfo::ii_GetFileType(pcx);
    EnableInfo::setMacFileTypeLookup(nullptr);
    QCOMPARE(byLookup, QStringLiteral("JPEG")); // the last resort
    QCOMPARE(byMagic, QStringLiteral("PCX "));  // magic bytes come first
    QCOMPARE(EnableInfo::ii_GetFileType(plain), QString());
}

// The decoder reads two characters at a time. A pair whose second character is missing or not a
// hex digit keeps only its first digit: "1G" gives 01, and "ABC" gives AB then 0C. A pair of two
// non-hex characters gives 00.
void TestFileType::hexToString_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("tiff signature") << QByteArray("4D4D002A") << QByteArray::fromHex("4D4D002A");
    QTest::newRow("lower-case digits") << QByteArray("c5d0d3c6") << QByteArray::fromHex("C5D0D3C6");
    QTest::newRow("odd length") << QByteArray("ABC") << QByteArray::fromHex("AB0C");
    QTest::newRow("non-hex pair") << QByteArray("zz41") << QByteArray::fromHex("0041");
    QTest::newRow("pair with non-hex second digit") << QByteArray("1G") << QByteArray::fromHex("01");
    QTest::newRow("line feed in pair") << QByteArray("4\n41") << QByteArray::fromHex("0441");
}

void TestFileType::hexToString()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EnableInfo::ii_HexToString(hex), bytes);
}

QTEST_GUILESS_MAIN(TestFileType)
#include "test_file_type.moc"
