/*
 * Writes picture decoders' refusals and warnings as debug messages under one logging category,
 * naming sources without a path "in memory". It also formats a pixel size as text.
 */
#include "platform/picture/picture_log.h"

// The category's default level is info, so these debug messages stay off unless Qt's logging rules
// enable debug for it.
Q_LOGGING_CATEGORY(lcPicture, "kelvara.picture", QtInfoMsg)

namespace platform {

void logRefusal(const char* format, const QString& source, qint64 bytes, const char* reason,
                const QString& detail) noexcept
{
    // Formatting can allocate and throw. Catching everything keeps the exception from leaving a
    // noexcept function, which would terminate.
    try {
        qCDebug(lcPicture, "%s refused: %s (%lld bytes): %s%s%s", format,
                source.isEmpty() ? "in memory" : qUtf8Printable(source), static_cast<long long>(bytes), reason,
                detail.isEmpty() ? "" : ": ", qUtf8Printable(detail));
    } catch (...) {
    }
}

void logWarning(const char* format, const QString& source, qint64 bytes, const QString& text) noexcept
{
    try {
        qCDebug(lcPicture, "%s warning: %s (%lld bytes): %s", format,
                source.isEmpty() ? "in memory" : qUtf8Printable(source), static_cast<long long>(bytes),
                qUtf8Printable(text));
    } catch (...) {
    }
}

// For example, 640 and 480 give "640 x 480 pixels".
QString sizeText(qint64 width, qint64 height)
{
    return QStringLiteral("%1 x %2 pixels").arg(width).arg(height);
}

} // namespace platform
