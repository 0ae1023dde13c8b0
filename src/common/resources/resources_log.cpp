/*
 * Defines the resources category, showing info messages and above by default.
 */
#include "common/resources/resources_log.h"

Q_LOGGING_CATEGORY(lcResources, "kelvara.resources", QtInfoMsg)
