// Every input that ever broke the reader under the fuzzer, replayed through the same file layout:
// each must end in a result or a reported failure.

#include "fuzz_input.h"
#include "metadata/exif_info.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

class TestExifRegressions : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestExifRegressions::replay_data()
{
    QTest::addColumn<QString>("input");
    QDirIterator it(QStringLiteral(KELVARA_SOURCE_DIR "/tests/metadata/regressions"), QDir::Files);
    int n = 0;
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.endsWith(QLatin1String(".md")))
            continue;
        QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
        ++n;
    }
    if (n == 0)
        QTest::newRow("none yet") << QString();
}

void TestExifRegressions::replay()
{
    QFETCH(QString, input);
    if (input.isEmpty())
        QSKIP("no recorded inputs");
    QFile f(input);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(fuzzinput::writeInput(dir.path(), f.readAll()));
    if (d.contains({"Error"})) {
        const QString e = d.value({"Error"}).toString();
        QVERIFY2(e == "File does not contain EXIF info" || e == "Error reading EXIF info", qPrintable(e));
        QCOMPARE(d.size(), qsizetype(35));
    } else {
        QCOMPARE(d.size(), qsizetype(34));
    }
}

QTEST_GUILESS_MAIN(TestExifRegressions)
#include "test_exif_regressions.moc"
