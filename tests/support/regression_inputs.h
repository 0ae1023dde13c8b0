#pragma once
// The inputs that once made a fuzz target fail, kept as files in a regressions folder of the tests
// (its README.md aside), as rows of a data-driven test.

#include <QString>

namespace testsupport {

// Adds one row per input file of `folder` to the current test's data, in a QString column named
// "input" holding the file's path; a single row with an empty path when the folder holds none yet.
void addRegressionRows(const QString& folder);

} // namespace testsupport
