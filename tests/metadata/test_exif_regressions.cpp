// Every input that ever broke the reader under the fuzzer, replayed through the target's own check
// (fuzz_input.h): each must end in a result or a reported failure.

#include "fuzz_input.h"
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
    QVERIFY(dir.isValid());
    const QString fault = fuzzinput::fault(f.readAll(), dir.path());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestExifRegressions)
#include "test_exif_regressions.moc"
