#include "engine/jpeg_exporter_event.h"

#include "platform/desktop/desktop.h"

void JPEGExporterMBSEvent::Event_Error(const QString& message)
{
    platform::desktop().beep();
    platform::desktop().messageBox(QStringLiteral("Saving JPEG error : ") + message);
}

void JPEGExporterMBSEvent::Event_Info(const QString& message, int code)
{
    platform::desktop().messageBox(QStringLiteral("Saving JPEG info : ") + message + QStringLiteral(" #") +
                                   QString::number(code));
}

void JPEGExporterMBSEvent::Event_Warning(const QString& message)
{
    platform::desktop().messageBox(QStringLiteral("Saving JPEG warning : ") + message);
}
