#pragma once
// What the settings tests share: every setting in one list, for comparisons that print what
// differs.

#include <QStringList>

namespace settingstest {

// Every setting as "name=value", the destination folder's path among them.
QStringList settingsSnapshot();

} // namespace settingstest
