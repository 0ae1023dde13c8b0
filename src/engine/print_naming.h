#pragma once
// Names of saved print files: the source's stem, "-vexa", an optional counter of at least two
// digits (01 to 99, then 100 and up) and ".jpg".

#include <QString>

namespace compose {

// "" for 0, otherwise the counter with at least two digits.
QString printCounterSuffix(int n);
// stem + "-vexa" + suffix + ".jpg".
QString printFileName(const QString& stem, int n);

} // namespace compose
