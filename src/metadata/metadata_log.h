#pragma once
// The metadata layer's log category, "kelvara.metadata": photos whose EXIF block or file type
// could not be read, and why. Debug lines are off unless QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMetadata)
