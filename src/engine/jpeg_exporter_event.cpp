/*
 * Reports the JPEG exporter's error, information and warning events to the user. Each is logged
 * under the engine category with the file being saved, then shown in a message box prefixed with
 * its kind. Only an error also beeps.
 */
#include "engine/jpeg_exporter_event.h"

#include "engine/engine_log.h"
#include "platform/desktop/desktop.h"

void JPEGExporterMBSEvent::Event_Error(const QString& message)
{
    qCDebug(lcEngine, "JPEG export error: %s: %s", qUtf8Printable(File), qUtf8Printable(message));
    platform::desktop().beep();
    platform::desktop().messageBox(QStringLiteral("Saving JPEG error : ") + message);
}

void JPEGExporterMBSEvent::Event_Info(const QString& message, int code)
{
    qCDebug(lcEngine, "JPEG export info: %s: %s #%d", qUtf8Printable(File), qUtf8Printable(message), code);
    // Information adds its code after " #", so code 3 ends the box's text with " #3".
    platform::desktop().messageBox(QStringLiteral("Saving JPEG info : ") + message + QStringLiteral(" #") +
                                   QString::number(code));
}

void JPEGExporterMBSEvent::Event_Warning(const QString& message)
{
    qCDebug(lcEngine, "JPEG export warning: %s: %s", qUtf8Printable(File), qUtf8Printable(message));
    platform::desktop().messageBox(QStringLiteral("Saving JPEG warning : ") + message);
}
