#pragma once
// A catch-all handler keeps the user-facing silence, but what it swallows still leaves a line in
// the developer's log, in the category of the layer that swallowed it.

#include <QLoggingCategory>
#include <QString>

namespace platform {

// Logs the exception being handled as "<doing>: <subject>: <reason>". Call it only inside a catch
// block. An exception's own text goes out at debug level; out of memory and exceptions of no
// standard type are warnings, as they mean trouble in the program itself rather than in its input.
// Never throws: with no memory left even for the line, the line is lost.
void logSwallowed(const QLoggingCategory& category, const char* doing, const QString& subject = {}) noexcept;

} // namespace platform
