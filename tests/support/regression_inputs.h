#pragma once
// The inputs that once made a fuzz target fail, kept as files in a regressions folder of the tests
// (its README.md aside), as rows of a data-driven test.

#include <QByteArray>
#include <QString>

#include <functional>

namespace testsupport {

// Adds one row per input file of `folder` to the current test's data, in a QString column named
// "input" holding the file's path; a single row with an empty path when the folder holds none yet.
void addRegressionRows(const QString& folder);

// The test body for those rows: reads the row's input and fails with what `fault` says of it
// (empty: the input came through as it should); skips the row that holds none.
void replayRegression(const std::function<QString(const QByteArray& input)>& fault);

} // namespace testsupport
