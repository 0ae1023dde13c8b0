/*
 * Defines the engine's log category, on from info level upward by default.
 */
#include "engine/engine_log.h"

Q_LOGGING_CATEGORY(lcEngine, "kelvara.engine", QtInfoMsg)
