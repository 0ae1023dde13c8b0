#include "metadata/exif_read.h"

#include "metadata/exif_info.h"

namespace ExifRead {

QString GetEXIFInfo(const QString& filePath)
{
    const EXIFInfo::Reading reading = EXIFInfo::readPhoto(filePath);
    if (!reading.info.contains({QStringLiteral("error")}))
        return reading.info.value({QStringLiteral("orientation")}).toString();
    // A block without EXIF sub-directory keeps its keys empty, but its IFD0 orientation still
    // turns the print upright; every other failure leaves the photo as stored.
    return EXIFInfo::EXIFOrientation(reading.ifd0OnlyOrientation);
}

} // namespace ExifRead
