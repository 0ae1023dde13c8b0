// Finding the TIFF block: the signature search, the Photoshop resource walk, the resource fork
// and the hex records of EPS files.

#include "exif_fixtures.h"
#include "metadata/byte_stream.h"
#include "metadata/enable_info.h"
#include "metadata/exif_info.h"

#include <QTemporaryDir>
#include <QTest>

using fixtures::PsdResource;

namespace {

// TIFF blocks for each byte order, each holding one short entry with tag 274 and value 6.
const QByteArray kTiffBE = fixtures::tiffBlock(false, {fixtures::shortEntry(274, 6)});
const QByteArray kTiffLE = fixtures::tiffBlock(true, {fixtures::shortEntry(274, 6)});

// 'x' bytes never form a TIFF signature, so only the bytes a row places among them can match.
QByteArray filler(qsizetype n)
{
    return QByteArray(n, 'x');
}

} // namespace

class TestLocators : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function. A temporary folder that failed to be created therefore
    // stops each test before it writes any file.
    void init() { QVERIFY(m_dir.isValid()); }

    void signatureSearch_data();
    void signatureSearch();
    void otherTypesReadNothing();
    void photoshopWalk_data();
    void photoshopWalk();
    void resourceFork_data();
    void resourceFork();
    void epsSection_data();
    void epsSection();
    void epsWithoutSection();
    void epsWithoutEndMarker();
    void hexRecords_data();
    void hexRecords();

private:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("f.bin"))
    {
        return fixtures::writeFile(m_dir.path(), name, bytes);
    }
    QTemporaryDir m_dir;
};

// position is TIFFTagOffset's expected result: one past the first byte of the signature. A
// signature at offset 0 gives 1, and one after 4 filler bytes gives 5. A result of -1 means no
// signature was found. little is the byte order the stream is left in.
void TestLocators::signatureSearch_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("little");

    const QByteArray mm = QByteArray::fromHex("4D4D002A");
    const QByteArray ii = QByteArray::fromHex("49492A00");
    QTest::newRow("tiff big-endian") << kTiffBE << "TIFF" << qint64(1) << false;
    QTest::newRow("tiff little-endian") << kTiffLE << "TIFF" << qint64(1) << true;
    QTest::newRow("exif jpeg MM") << fixtures::exifJpeg(kTiffBE) << "JPEG" << qint64(13) << false;
    QTest::newRow("exif jpeg II") << fixtures::exifJpeg(kTiffLE) << "JPEG" << qint64(13) << true;
    QTest::newRow("type code in lower case") << fixtures::exifJpeg(kTiffLE) << "jpeg" << qint64(13) << true;
    QTest::newRow("jpeg without signature")
        << QByteArray::fromHex("FFD8FFE0") + filler(70000) << "JPEG" << qint64(-1) << false;
    // A big-endian signature wins over an earlier little-endian one. II sits at 19 and MM at 19 +
    // 4 + 276 = 299, so the result is 300 and the order stays big-endian.
    QTest::newRow("MM wins over earlier II")
        << filler(19) + ii + filler(276) + mm + filler(10) << "JPEG" << qint64(300) << false;
    // An MM at offset 10, before the real EXIF block, is still taken and gives 11. The search does
    // not skip data that comes before the EXIF segment.
    QTest::newRow("MM in a thumbnail before the real II")
        << QByteArray::fromHex("FFD8") + filler(8) + mm + fixtures::exifJpeg(kTiffLE) << "JPEG" << qint64(11) << false;
    QTest::newRow("lower-case mm matches")
        << filler(4) + QByteArray::fromHex("6D6D002A") << "JPEG" << qint64(5) << false;
    // The search covers the first 65536 bytes. II at 65532 ends on byte 65535 and is found. At
    // 65533 its last byte falls outside the search and it is not found.
    QTest::newRow("signature at the block's last bytes") << filler(65532) + ii << "JPEG" << qint64(65533) << true;
    QTest::newRow("signature past the block") << filler(65533) + ii << "JPEG" << qint64(-1) << false;
}

void TestLocators::signatureSearch()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QFETCH(qint64, position);
    QFETCH(bool, little);
    metadata::ByteStream s;
    QVERIFY(s.open(write(bytes)));
    QCOMPARE(EXIFInfo::TIFFTagOffset(s, type), position);
    QCOMPARE(s.littleEndian(), little);
}

// For types the search does not handle, TIFFTagOffset returns -1 and does not move the stream,
// even though the file is valid TIFF.
void TestLocators::otherTypesReadNothing()
{
    for (const QString type : {"PNG ", "GIFf", "EPSF", "", "Error"}) {
        metadata::ByteStream s;
        QVERIFY(s.open(write(kTiffBE)));
        QCOMPARE(EXIFInfo::TIFFTagOffset(s, type), qint64(-1));
        QCOMPARE(s.position(), qint64(0));
    }
}

// colourModeLength is the size of the colour-mode section that comes before the resources. found
// says whether resource 1058 should be located.
void TestLocators::photoshopWalk_data()
{
    QTest::addColumn<QList<PsdResource>>("resources");
    QTest::addColumn<int>("colourModeLength");
    QTest::addColumn<bool>("found");

    const PsdResource exif{1058, "", kTiffBE};
    QTest::newRow("1058 first, empty name (pad)") << QList<PsdResource>{exif} << 0 << true;
    QTest::newRow("after others, odd name (no pad)")
        << QList<PsdResource>{{1005, "abc", "12345678"}, {1036, "", "odd"}, {1058, "abc", kTiffBE}} << 0 << true;
    QTest::newRow("even names (pad)") << QList<PsdResource>{{1005, "ab", "1"}, {1058, "wxyz", kTiffBE}} << 0 << true;
    QTest::newRow("with colour-mode data") << QList<PsdResource>{exif} << 768 << true;
    QTest::newRow("without 1058") << QList<PsdResource>{{1005, "", "1234"}, {1057, "", "abc"}} << 0 << false;
    QTest::newRow("no resources") << QList<PsdResource>{} << 0 << false;
    QTest::newRow("colour-mode data of 40000 bytes is walked from a wrong place")
        << QList<PsdResource>{exif} << 40000 << false;
}

void TestLocators::photoshopWalk()
{
    QFETCH(QList<PsdResource>, resources);
    QFETCH(int, colourModeLength);
    QFETCH(bool, found);

    // The expected offset is built in steps. First come the 26-byte header, the 4-byte colour-mode
    // length and its data, and the 4-byte resource-section length. Then come the whole records
    // before 1058, and then 1058's 4-byte signature, 2-byte id, name field and 4-byte size, plus
    // 1. With 1058 first and an empty name this is 34 + 13 = 47.
    qint64 expected = -1;
    if (found) {
        expected = 26 + 4 + colourModeLength + 4; // first record
        for (const PsdResource& r : resources) {
            if (r.id == 1058) {
                // The name field is a length byte plus the name, padded to an even size. An empty
                // name takes 2 bytes, "ab" takes 4 and "abc" takes 4.
                const qint64 nameField = 1 + r.name.size() + ((1 + r.name.size()) % 2);
                expected += 4 + 2 + nameField + 4 + 1;
                break;
            }
            expected += fixtures::resourceRecord(r).size();
        }
    }
    metadata::ByteStream s;
    QVERIFY(s.open(write(fixtures::photoshopDocument(resources, colourModeLength))));
    QCOMPARE(EXIFInfo::TIFFTagOffset(s, QStringLiteral("8BPS")), expected);
    QVERIFY(!s.littleEndian());
    // Reading from one byte before the result checks that it points just past the start of the MM
    // signature at the start of resource 1058's data.
    if (found) {
        s.setPosition(expected - 1);
        QCOMPARE(s.read(4), QByteArray::fromHex("4D4D002A"));
    }
}

// companion is the "._" AppleDouble file beside the photo, holding one resource of the given type
// and id. data is what Read8BIM1058Resource should return. It is empty for any type or id other
// than 8BIM 1058, and for a companion that is missing, damaged or too short.
void TestLocators::resourceFork_data()
{
    QTest::addColumn<QByteArray>("companion");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("8BIM 1058") << fixtures::appleDouble("8BIM", 1058, kTiffLE) << kTiffLE;
    QTest::newRow("odd-sized data") << fixtures::appleDouble("8BIM", 1058, "abc") << QByteArray("abc");
    QTest::newRow("8BIM 1057") << fixtures::appleDouble("8BIM", 1057, kTiffLE) << QByteArray();
    QTest::newRow("other type") << fixtures::appleDouble("PICT", 1058, kTiffLE) << QByteArray();
    QTest::newRow("no companion") << QByteArray() << QByteArray();
    QTest::newRow("not AppleDouble") << QByteArray("just some bytes in a dot-underscore file") << QByteArray();
    QTest::newRow("truncated") << fixtures::appleDouble("8BIM", 1058, kTiffLE).left(100) << QByteArray();
    QByteArray huge = fixtures::appleDouble("8BIM", 1058, kTiffLE);
    huge.replace(34, 4, QByteArray::fromHex("7FFFFFFF")); // fork length far past the file
    QTest::newRow("fork length past the file") << huge << QByteArray();
}

// The photo itself holds only plain bytes, so any data returned must come from the companion file.
void TestLocators::resourceFork()
{
    QFETCH(QByteArray, companion);
    QFETCH(QByteArray, data);
    const QString photo = write("plain bytes", "photo.jpg");
    if (!companion.isEmpty())
        write(companion, "._photo.jpg");
    QCOMPARE(EXIFInfo::Read8BIM1058Resource(photo), data);
}

// Resource 1058 comes third, so the reader must walk over two earlier records. The hex text is
// laid out in lines of 64 digits with the given break. CR breaks work, and LF breaks work when a
// DOS header is present. A plain file with LF breaks only works when all records are on one line,
// and CR LF leaves an LF inside the text, so both of those give nothing.
void TestLocators::epsSection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("exif");

    const QList<PsdResource> records = {{1005, "", "resolution"}, {1036, "abc", "thumb"}, {1058, "", kTiffBE}};
    const QByteArray hex = fixtures::hexRecords(records);
    QTest::newRow("plain, CR lines") << fixtures::plainEps(hex, 64, "\r") << kTiffBE;
    QTest::newRow("plain, CR LF lines keep the LF") << fixtures::plainEps(hex, 64, "\r\n") << QByteArray();
    QTest::newRow("plain, LF lines: 1058 after the first break") << fixtures::plainEps(hex, 64, "\n") << QByteArray();
    QTest::newRow("plain, LF lines: all records on one line")
        << fixtures::plainEps(hex, int(hex.size()), "\n") << kTiffBE;
    QTest::newRow("dos header, LF lines") << fixtures::dosEps(fixtures::plainEps(hex, 64, "\n")) << kTiffBE;
    QTest::newRow("dos header at 100, CR LF") << fixtures::dosEps(fixtures::plainEps(hex, 64, "\r\n"), 100) << kTiffBE;
    QTest::newRow("no 1058") << fixtures::plainEps(fixtures::hexRecords({records[0]}), 64, "\r") << QByteArray();
}

void TestLocators::epsSection()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, exif);
    metadata::ByteStream s;
    QVERIFY(s.open(write(file)));
    // The section returned by ii_EPSGetIRB goes to EPSGetEXIF, which parses the hex records in it.
    // In every row the stream ends big-endian.
    QCOMPARE(EXIFInfo::EPSGetEXIF(EnableInfo::ii_EPSGetIRB(s)), exif);
    QVERIFY(!s.littleEndian());
}

// With no resource section, ii_EPSGetIRB returns the file's content from its second byte on. That
// text holds no records, so EPSGetEXIF gives an empty result.
void TestLocators::epsWithoutSection()
{
    const QByteArray ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\nshowpage\n";
    metadata::ByteStream s;
    QVERIFY(s.open(write(ps)));
    const QByteArray block = EnableInfo::ii_EPSGetIRB(s);
    QCOMPARE(block, ps.mid(1)); // from the second byte
    QCOMPARE(EXIFInfo::EPSGetEXIF(block), QByteArray());

    // A DOS EPS whose PostScript starts at 32 is searched from 33.
    QVERIFY(s.open(write(fixtures::dosEps(ps, 32))));
    QCOMPARE(EnableInfo::ii_EPSGetIRB(s), ps.mid(1));
}

void TestLocators::epsWithoutEndMarker()
{
    // 30000 data bytes become over 60000 hex digits. No end marker follows them, so the section is
    // cut at 50000 characters.
    const QByteArray hex = fixtures::hexRecords({{1058, "", QByteArray(30000, 'a')}});
    QVERIFY(hex.size() > 50000);
    metadata::ByteStream s;
    QVERIFY(s.open(write("%!PS-Adobe-3.0\r% " + hex + "\r")));
    const QByteArray taken = EnableInfo::ii_EPSGetIRB(s);
    QCOMPARE(taken.size(), 50000);
    QCOMPARE(taken, hex.left(50000));
    // The record runs past what was taken: its data are cut, not read from elsewhere.
    QCOMPARE(EXIFInfo::EPSGetEXIF(taken).size(), (50000 - 24) / 2);
}

// Each record is hex text with every byte written as two digits: signature, id, name field, size
// and data. Names and data are padded to even byte counts.
void TestLocators::hexRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("exif");

    auto rec = [](int id, const QByteArray& name, const QByteArray& data) {
        return fixtures::hexRecords({{id, name, data}});
    };
    QTest::newRow("name 00 then 2 pad digits") << rec(1058, "", "EXIF") << QByteArray("EXIF");
    QTest::newRow("name of 3, no pad") << rec(1005, "abc", "x") + rec(1058, "abc", "EXIF") << QByteArray("EXIF");
    QTest::newRow("name of 2, pad") << rec(1005, "ab", "x") + rec(1058, "ab", "EXIF") << QByteArray("EXIF");
    QTest::newRow("data size 5, 2 pad digits") << rec(1005, "", "12345") + rec(1058, "", "EXIF") << QByteArray("EXIF");
    // The first record has size 5, so its five data bytes are followed by one pad byte 00. The
    // second record starts right after that pad and carries two data bytes.
    QTest::newRow("literal size 5 record")
        << QByteArray("3842494D03ED0000000000051122334455003842494D04220000000000020102")
        << QByteArray::fromHex("0102");
    QTest::newRow("lower-case signature") << rec(1058, "", "EXIF").toLower() << QByteArray("EXIF");
    QTest::newRow("first of two 1058") << rec(1058, "", "one") + rec(1058, "", "two") << QByteArray("one");
    QTest::newRow("no signature") << QByteArray("%!PS-Adobe") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Non-hex text between records ends the walk, so the 1058 record after "zz" is never reached.
    QTest::newRow("garbage after a record") << rec(1005, "", "x") + "zz" + rec(1058, "", "EXIF") << QByteArray();
    // A size of 2^31 or more is taken as the unsigned number it spells: the walk moves past the
    // end instead of turning back, and ends.
    QTest::newRow("size FFFFFFF9") << QByteArray("3842494D03ED0000FFFFFFF9") + rec(1058, "", "EXIF") << QByteArray();
    // The size field asks for 16 bytes but only two follow. The data are cut to the bytes present.
    QTest::newRow("1058 with truncated data")
        << QByteArray("3842494D0422000000000010AABB") << QByteArray::fromHex("AABB");
}

// EPSGetEXIF returns the data of the first 1058 record it meets, or an empty array when it finds
// none.
void TestLocators::hexRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, exif);
    QCOMPARE(EXIFInfo::EPSGetEXIF(text), exif);
}

QTEST_GUILESS_MAIN(TestLocators)
#include "test_locators.moc"
