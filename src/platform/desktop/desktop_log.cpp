/*
 * Defines the desktop log category, with info messages and above on by default.
 */
#include "platform/desktop/desktop_log.h"

Q_LOGGING_CATEGORY(lcDesktop, "kelvara.desktop", QtInfoMsg)
