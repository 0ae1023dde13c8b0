#pragma once
// The shell's log category, "kelvara.shell": photos the intake refused or dropped and what its
// catch-all swallowed, each with its reason. Debug lines are off unless QT_LOGGING_RULES turns
// them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
