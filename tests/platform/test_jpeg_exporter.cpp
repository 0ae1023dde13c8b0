// The JPEG exporter: what it writes (JFIF density, quality, pixels), what it reports, and that a
// failed export leaves nothing behind.
#include "helper_jpeg_fixtures.h"
#include "platform/picture/jpeg_exporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Records what each event hook receives. Info messages get " #" and their code appended, so both
// can be compared as one string.
class RecordingExporter : public platform::JPEGExporterMBS {
public:
    QStringList errors, warnings, infos;
    void Event_Error(const QString& message) override { errors << message; }
    void Event_Info(const QString& message, int code) override { infos << message + " #" + QString::number(code); }
    void Event_Warning(const QString& message) override { warnings << message; }
};

// The print's export settings.
void setUpPrint(RecordingExporter& e, const QString& file)
{
    // 402 in both directions with unit 1, which means dots per inch in JFIF, and quality 90.
    e.HorizontalResolution = 402;
    e.VerticalResolution = 402;
    e.ResolutionUnit = 1;
    e.File = file;
    e.Quality = 90;
    // A 140 x 170 picture where red follows x and green follows y; both stay under 256. Blue, (x *
    // y) & 0xFF, wraps many times across the picture.
    QImage img(140, 170, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    e.Picture = platform::Picture(img);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestJpegExporter : public QObject {
    Q_OBJECT

private slots:
    void writesTheHeader_data();
    void writesTheHeader();
    void quality();
    void pixelsRoundTrip();
    void unwritableFolder();
    void nothingToExport();
    void libjpegFailure();
};

// JFIF density units: 0 gives only an aspect ratio, 1 is per inch and 2 is per centimetre.
void TestJpegExporter::writesTheHeader_data()
{
    QTest::addColumn<double>("hres");
    QTest::addColumn<double>("vres");
    QTest::addColumn<int>("unit");
    QTest::newRow("the print: 402 dpi") << 402.0 << 402.0 << 1;
    QTest::newRow("unequal, per centimetre") << 72.0 << 150.0 << 2;
    QTest::newRow("aspect only") << 1.0 << 1.0 << 0;
}

void TestJpegExporter::writesTheHeader()
{
    QFETCH(double, hres);
    QFETCH(double, vres);
    QFETCH(int, unit);
    QTemporaryDir dir;
    RecordingExporter e;
    setUpPrint(e, dir.filePath("print-vexa.jpg"));
    // The row's values replace the ones setUpPrint set.
    e.HorizontalResolution = hres;
    e.VerticalResolution = vres;
    e.ResolutionUnit = unit;
    e.Export();
    QCOMPARE(e.ErrorCode, 0);
    QVERIFY(e.errors.isEmpty());
    QVERIFY(e.warnings.isEmpty());
    QVERIFY(e.infos.isEmpty()); // a normal export says nothing
    const fixtures::JfifInfo info = fixtures::readJfif(readAll(e.File));
    QVERIFY(info.sawJfif);
    QCOMPARE(info.unit, unit);
    // JFIF stores density as integers, so the double is truncated before the comparison.
    QCOMPARE(info.xDensity, int(hres));
    QCOMPARE(info.yDensity, int(vres));
    QCOMPARE(info.width, 140);
    QCOMPARE(info.height, 170);
    QCOMPARE(info.components, 3);
    QVERIFY(!info.progressive);
    // Only the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"print-vexa.jpg"});
}

void TestJpegExporter::quality()
{
    // identify's %Q prints the JPEG quality it estimates from the file, and it must match Quality
    // = 90. The test is skipped when the tool is not on the PATH.
    const QString identify = QStandardPaths::findExecutable("identify");
    if (identify.isEmpty())
        QSKIP("ImageMagick's identify is not installed");
    QTemporaryDir dir;
    RecordingExporter e;
    setUpPrint(e, dir.filePath("q.jpg"));
    e.Export();
    QCOMPARE(e.ErrorCode, 0);
    QProcess p;
    p.start(identify, {"-format", "%Q", e.File});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), QStringLiteral("90"));
}

void TestJpegExporter::pixelsRoundTrip()
{
    RecordingExporter e;
    // File is empty, and exportToBytes writes into the array instead of a file.
    setUpPrint(e, QString());
    QByteArray bytes;
    QVERIFY(e.exportToBytes(bytes));
    QCOMPARE(e.ErrorCode, 0);
    // Output must begin with the JPEG start-of-image marker.
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    const platform::Picture back = platform::jpegFromBytes(bytes);
    QCOMPARE(back.size(), QSize(140, 170));
    for (QPoint p : {QPoint(0, 0), QPoint(70, 85), QPoint(139, 169)}) {
        const QRgb a = e.Picture.image.pixel(p), b = back.image.pixel(p);
        // Only red and green are compared, each within 8. Blue, which wraps as x * y passes
        // multiples of 256, is left out.
        QVERIFY2(std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8,
                 qPrintable(QString::number(a, 16) + " " + QString::number(b, 16)));
    }
}

void TestJpegExporter::unwritableFolder()
{
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // The folder gets read and execute permission but no write permission.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Root writes into a read-only folder all the same; a path through a regular file fails for
    // everyone.
    QString target = locked + "/print-vexa.jpg";
    {
        QFile probe(locked + "/probe");
        // If the probe can still be written, as happens for root, the target becomes a path under
        // a regular file, which cannot be created by anyone.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QFile plain(dir.filePath("plain-file"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            target = dir.filePath("plain-file") + "/print-vexa.jpg";
        }
    }
    RecordingExporter e;
    setUpPrint(e, target);
    e.Export();
    QVERIFY(e.ErrorCode != 0);
    // The failure must report exactly one error, and the error must name the file.
    QCOMPARE(e.errors.size(), 1);
    QVERIFY2(e.errors.first().contains("print-vexa.jpg"), qPrintable(e.errors.first()));
    QVERIFY(!QFile::exists(target));
    // Hidden entries are listed too, so no temporary or partial file may remain.
    QVERIFY(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Gives write permission back so QTemporaryDir can remove the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The next export with the same exporter starts from a clean code.
    e.File = dir.filePath("fine.jpg");
    e.Export();
    QCOMPARE(e.ErrorCode, 0);
    QVERIFY(QFile::exists(e.File));
}

// With no Picture set, Export reports kNoPicture through one error and creates no file.
void TestJpegExporter::nothingToExport()
{
    QTemporaryDir dir;
    RecordingExporter e;
    e.File = dir.filePath("empty.jpg");
    e.Export();
    QCOMPARE(e.ErrorCode, platform::JPEGExporterMBS::kNoPicture);
    QCOMPARE(e.errors.size(), 1);
    QVERIFY(!QFile::exists(e.File));
    // The array starts out holding data, so the check below shows that a failed exportToBytes
    // clears it.
    QByteArray bytes("old");
    QVERIFY(!e.exportToBytes(bytes));
    QVERIFY(bytes.isEmpty());

    // A base class without overrides exports quietly.
    platform::JPEGExporterMBS plain;
    plain.File = dir.filePath("plain.jpg");
    plain.Picture = platform::Picture::filled(8, 8, Qt::red);
    plain.Quality = 90;
    plain.Export();
    QCOMPARE(plain.ErrorCode, 0);
    QVERIFY(QFile::exists(plain.File));
}

void TestJpegExporter::libjpegFailure()
{
    // Wider than JPEG allows: libjpeg's own message comes through the error event.
    QTemporaryDir dir;
    RecordingExporter e;
    e.File = dir.filePath("wide.jpg");
    // 70000 is wider than libjpeg's maximum of 65500, so the failure comes from libjpeg itself.
    e.Picture = platform::Picture::filled(70000, 1, Qt::white);
    e.Export();
    // ErrorCode carries libjpeg's own message code, and the error text is libjpeg's message.
    QCOMPARE(e.ErrorCode, int(JERR_IMAGE_TOO_BIG));
    QCOMPARE(e.errors, QStringList{"Maximum supported image dimension is 65500 pixels"});
    QVERIFY(!QFile::exists(e.File));
    // No file at all, not even a partial one, is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestJpegExporter)
#include "test_jpeg_exporter.moc"
