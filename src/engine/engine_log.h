#pragma once
// The engine's log category, "kelvara.engine": photos refused for a print, prints not saved, the
// exporter's reports and the data package's faults, each with its reason. Debug lines are off
// unless QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)
