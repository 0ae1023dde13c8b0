#pragma once
// The orientation query the print engine asks before it turns a photo upright.

#include <QString>

namespace ExifRead {

// The photo's orientation text ("Top left", "Right top", ...), or the empty text when the photo
// has none or could not be read. Safe to call from any thread.
QString GetEXIFInfo(const QString& filePath);

} // namespace ExifRead
