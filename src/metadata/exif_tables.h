#pragma once
// The EXIF code tables: English texts for nine coded fields and numbers for the two version
// fields. Pure functions: a code a table does not list gives the empty text, an unlisted version
// text gives 0.0.

#include <QString>

#include <cstdint>

namespace EXIFInfo {

QString EXIFOrientation(int32_t code);
QString EXIFResUnit(int32_t code);
QString EXIFExProgram(int32_t code);
double EXIFVersion(const QString& version);
QString EXIFMeteringMode(int32_t code);
QString EXIFLightSource(int32_t code);
QString EXIFFlash(int32_t code);
double EXIFFlashVersion(const QString& version);
QString EXIFColorSpace(int32_t code);
QString EXIFCCDResUnit(int32_t code);
QString EXIFImageSensor(int32_t code);

} // namespace EXIFInfo
