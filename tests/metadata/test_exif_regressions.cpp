// Every input that ever broke the reader under the fuzzer, replayed through the same file layout:
// each must end in a result or a reported failure.

#include "fuzz_input.h"
#include "metadata/exif_info.h"
#include "regression_inputs.h"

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
    testsupport::addRegressionRows(QStringLiteral(KELVARA_SOURCE_DIR "/tests/metadata/regressions"));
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
