#pragma once
// The settings' log category, "kelvara.settings": a preference file not read or not written and
// an update check without result, each with its reason. Debug lines are off unless
// QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)
