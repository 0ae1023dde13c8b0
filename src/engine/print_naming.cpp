/*
 * Builds saved print file names from a stem and a counter.
 */
#include "engine/print_naming.h"

namespace compose {

QString printCounterSuffix(int n)
{
    if (n <= 0)
        return {};
    // For example, 7 gives "07" and 123 gives "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString printFileName(const QString& stem, int n)
{
    return stem + QStringLiteral("-vexa") + printCounterSuffix(n) + QStringLiteral(".jpg");
}

} // namespace compose
