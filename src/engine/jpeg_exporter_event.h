#pragma once
// The print exporter: the JPEG exporter whose error, information and warning reports become
// message boxes while it exports.

#include "platform/picture/jpeg_exporter.h"

#include <QString>

class JPEGExporterMBSEvent : public platform::JPEGExporterMBS {
public:
    void Event_Error(const QString& message) override;
    void Event_Info(const QString& message, int code) override;
    void Event_Warning(const QString& message) override;
};
