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
    testsupport::replayRegression([](const QByteArray& input) {
        QTemporaryDir dir;
        return dir.isValid() ? fuzzinput::fault(input, dir.path()) : QStringLiteral("no temporary folder");
    });
}

QTEST_GUILESS_MAIN(TestExifRegressions)
#include "test_exif_regressions.moc"
