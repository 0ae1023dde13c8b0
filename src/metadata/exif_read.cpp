#include "metadata/exif_read.h"

#include "metadata/exif_info.h"

namespace ExifRead {

QString GetEXIFInfo(const QString& filePath)
{
    const EXIFInfo::Dictionary info = EXIFInfo::EXIFInfo(filePath);
    if (info.contains({QStringLiteral("error")}))
        return {};
    return info.value({QStringLiteral("orientation")}).toString();
}

} // namespace ExifRead
