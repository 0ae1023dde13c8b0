#pragma once
// The JPEG exporter: writes a picture as a baseline JFIF file at a quality and a density, and
// reports libjpeg's own error, warning and trace messages through three events that a subclass
// overrides (the defaults do nothing).

#include "platform/picture/picture.h"

#include <QByteArray>
#include <QString>

namespace platform {

class JPEGExporterMBS {
public:
    QString File;                       // the file Export writes
    platform::Picture Picture;          // what is written; its mask plays no part
    int Quality = 75;                   // 0..100 as libjpeg takes it (0 counts as 1)
    double HorizontalResolution = 72.0; // written rounded into the JFIF header, 1..65535
    double VerticalResolution = 72.0;
    int ResolutionUnit = 1; // JFIF density unit: 0 none (aspect only), 1 per inch, 2 per cm
    int ErrorCode = 0;      // 0 after a successful export, otherwise the failure's code

    // Error codes of our own; a libjpeg failure reports libjpeg's own message code instead.
    static constexpr int kNoPicture = -1;
    static constexpr int kCannotWrite = -2;

    JPEGExporterMBS() = default;
    virtual ~JPEGExporterMBS() = default;
    JPEGExporterMBS(const JPEGExporterMBS&) = delete;
    JPEGExporterMBS& operator=(const JPEGExporterMBS&) = delete;

    // Encodes Picture and writes it to File. The file appears whole or not at all: the bytes go to
    // a temporary file in the same folder that is renamed over File at the end. On failure
    // Event_Error is raised with the reason and ErrorCode is set; no file is left behind.
    void Export();
    // Encodes Picture into `out` without touching the file system. Returns true on success
    // (ErrorCode 0); on failure raises Event_Error and sets ErrorCode.
    bool exportToBytes(QByteArray& out);

    virtual void Event_Error(const QString& message) { (void)message; }
    virtual void Event_Info(const QString& message, int code) { (void)message, (void)code; }
    virtual void Event_Warning(const QString& message) { (void)message; }
};

} // namespace platform
