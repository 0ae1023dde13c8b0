/*
 * Logs the exception now being handled. A bare rethrow inside a nested try sorts it by type, and
 * the outer try drops any failure in building or writing the line.
 */
#include "platform/base/swallowed.h"

#include <exception>
#include <new>

namespace platform {

void logSwallowed(const QLoggingCategory& category, const char* doing, const QString& subject) noexcept
{
    try {
        // An empty subject leaves no trailing ": " after the action.
        const QByteArray what = subject.isEmpty() ? QByteArray(doing) : doing + QByteArray(": ") + subject.toUtf8();
        try {
            throw;
        } catch (const std::bad_alloc&) {
            qCWarning(category, "%s: out of memory", what.constData());
        } catch (const std::exception& e) {
            qCDebug(category, "%s: %s", what.constData(), e.what());
        } catch (...) {
            qCWarning(category, "%s: unknown exception", what.constData());
        }
    } catch (...) {
    }
}

} // namespace platform
