/*
 * Defines lcMetadata. Messages below the info level are off by default.
 */
#include "metadata/metadata_log.h"

Q_LOGGING_CATEGORY(lcMetadata, "kelvara.metadata", QtInfoMsg)
