/*
 * Turns each file of a folder, Markdown notes aside, into a named row of test data. A row is
 * replayed by handing the file's bytes to a checker, and a non-empty answer fails the test.
 */
#include "regression_inputs.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace testsupport {

void addRegressionRows(const QString& folder)
{
    QTest::addColumn<QString>("input");
    const QDir dir(folder);
    int rows = 0;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".md")))
            continue;
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
        ++rows;
    }
    if (rows == 0)
        QTest::newRow("none yet") << QString();
}

void replayRegression(const std::function<QString(const QByteArray& input)>& fault)
{
    QFETCH(QString, input);
    if (input.isEmpty())
        QSKIP("no recorded inputs");
    QFile f(input);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString found = fault(f.readAll());
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

} // namespace testsupport
