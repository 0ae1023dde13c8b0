// The metadata layer's log lines: a photo whose EXIF block is not read, whether the reader gave
// up or swallowed an exception, leaves a debug line with the photo and the reason once a
// developer turns the lines on, and nothing at all under the default rules.

#include "exif_fixtures.h"
#include "log_capture.h"
#include "metadata/exif_read.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace fixtures;
using testsupport::LogCapture;

class TestLogging : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void exifNotRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("temporaryFolder"); // TMPDIR, where the reader's temporary files go
        QTest::addColumn<QString>("reason");          // empty: read, nothing logged

        QVERIFY(m_dir.isValid());
        const QString dir = m_dir.path();
        const QByteArray block = tiffBlock(false, {shortEntry(274, 6), exifPointer()}, {shortEntry(34855, 400)});
        QList<TiffEntry> pointers;
        for (int i = 0; i < 2000; ++i)
            pointers << exifPointer();
        QList<TiffEntry> sub;
        for (int i = 0; i < 100; ++i)
            sub << shortEntry(34855, uint16_t(i));
        writeFile(dir, "._fork.png", appleDouble("8BIM", 1058, block));

        QTest::newRow("read") << writeFile(dir, "fine.jpg", exifJpeg(block)) << dir << "";
        QTest::newRow("no exif") << writeFile(dir, "plain.jpg", QByteArray::fromHex("FFD8FFE0FFD9")) << dir
                                 << "File does not contain EXIF info";
        QTest::newRow("folder") << dir << dir << "Can't get folder info";
        // Swallowed exceptions: a walk over too many entries, and no room for a temporary file.
        QTest::newRow("walk too long") << writeFile(dir, "pointers.jpg", exifJpeg(tiffBlock(false, pointers, sub)))
                                       << dir << "TIFF walk too long";
        // A file where the temporary folder should be: not even root can write there.
        QTest::newRow("no temporary file") << writeFile(dir, "fork.png", QByteArray::fromHex("89504E470D0A1A0A"))
                                           << writeFile(dir, "not-a-folder", "x") << "temporary file not written";
    }

    void exifNotRead()
    {
        QFETCH(QString, path);
        QFETCH(QString, temporaryFolder);
        QFETCH(QString, reason);
        const QByteArray previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
        const auto read = [&] { ExifRead::GetEXIFInfo(path); };

        QCOMPARE(testsupport::loggedByDefault(read), QString());
        LogCapture log(testsupport::kAllDebugLines);
        read();
        qputenv("TMPDIR", previousTmp);
        if (reason.isEmpty())
            QCOMPARE(log.text(), QString());
        else
            QVERIFY2(log.has("kelvara.metadata", QtDebugMsg, {QStringLiteral("EXIF not read: ") + path, reason}),
                     qPrintable(log.text()));
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
