#pragma once
// The picture layer's log category, "kelvara.picture": pictures the decoders refuse, and why, and
// what the codec libraries warn of.
// Debug lines are off unless QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPicture)

namespace platform {

// "<format> refused: <source> (<bytes> bytes): <reason>[: <detail>]" at debug level; a source
// left empty is a picture in memory. Never throws.
void logRefusal(const char* format, const QString& source, qint64 bytes, const char* reason,
                const QString& detail = {}) noexcept;
// "<format> warning: <source> (<bytes> bytes): <text>" at debug level, for what a decoder said of a
// picture it may still accept. Never throws.
void logWarning(const char* format, const QString& source, qint64 bytes, const QString& text) noexcept;
// "<width> x <height> pixels", for a refusal's detail.
QString sizeText(qint64 width, qint64 height);

} // namespace platform
