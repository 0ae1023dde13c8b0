#pragma once
// The desktop layer's log category, "kelvara.desktop": HTTP requests that failed and desktop
// services (sounds, browser, file manager) that did not do what was asked, and why. Debug lines
// are off unless QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
