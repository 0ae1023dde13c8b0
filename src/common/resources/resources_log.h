#pragma once
// The bundle resources' log category, "kelvara.resources": pictures and sounds of the Resources
// folder that are missing or unreadable. Debug lines are off unless QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcResources)
