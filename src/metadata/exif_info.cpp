/*
 * Reads EXIF into a dictionary. readPhoto resets the thread-local Info to the 34 empty keys. read
 * then picks the TIFF block's source: a resource-fork block, an EPS Photoshop section, or the file
 * itself through the locators. walkTiffBlock fills ExifValues from that block, and complete turns
 * them into rounded numbers and table texts. Fork and EPS blocks are written to a temporary file
 * and reopened, so one walk serves every source. Failures come back as a message from read or as
 * an exception; both end as the "Error" key, and Info receives the result either way.
 */
#include "metadata/exif_info.h"

#include "metadata/byte_stream.h"
#include "metadata/enable_info.h"
#include "metadata/metadata_log.h"
#include "metadata/tiff_walk.h"
#include "platform/base/swallowed.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace EXIFInfo {

// Set by InitEXIFInfoDictionary and overwritten at the end of every readPhoto on the same thread.
thread_local std::optional<Dictionary> Info;

namespace {

// Its text is the reason, for the developer's log.
struct ReadFailed : std::runtime_error {
    // Caught only by readPhoto's catch-all, which logs the reason and reports kErrorReading.
    explicit ReadFailed(const std::string& reason) : std::runtime_error(reason) {}
};

void setKey(Dictionary& d, const char* key, const QVariant& value)
{
    d.insert({QString::fromLatin1(key)}, value);
}

// One trim rule for every text: blanks, tabs, line ends and zero bytes at either end go, so the
// zero byte that closes a TIFF text never reaches the result.
QString trimmed(const QString& text)
{
    // For example, "Canon\0 " becomes "Canon".
    auto blank = [](QChar c) { return c.isSpace() || c.unicode() == 0; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

double toDecimals(double value, double scale)
{
    // For example, 0.0166667 at scale 1e5 becomes 1666.67, rounds to 1667 and gives 0.01667.
    return std::round(value * scale) / scale;
}

// Block bytes from a resource fork or an EPS file go to a temporary file that the read then
// follows as it follows the photo; the file goes when the read ends, however it ends.
std::unique_ptr<QTemporaryFile> writeTemporary(const QByteArray& block)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("kelvara-exif-XXXXXX.temp")));
    // A failed open, a short write or a failed flush throws, so the walk never follows a partly
    // written block. The file is closed, but the object lives on in the returned pointer.
    if (!file->open() || file->write(block) != block.size() || !file->flush())
        throw ReadFailed("temporary file not written: " + file->errorString().toStdString());
    file->close();
    return file;
}

void complete(Dictionary& d, metadata::ExifValues v)
{
    // Zero means the tag was absent, so shutter speed falls back to the exposure time and aperture
    // to the f-number.
    if (v.shutterSpeed == 0)
        v.shutterSpeed = v.exposureTime;
    if (v.aperture == 0)
        v.aperture = v.fNumber;

    setKey(d, "Model", trimmed(v.model));
    setKey(d, "Manufacturer", trimmed(v.make));
    setKey(d, "Software", trimmed(v.software));
    setKey(d, "Copyright", trimmed(v.copyright));
    setKey(d, "Artist", trimmed(v.artist));
    setKey(d, "Date Time", trimmed(v.dateTime));
    setKey(d, "Date Time Original", trimmed(v.dateTimeOriginal));
    setKey(d, "Date Time Digitized", trimmed(v.dateTimeDigitized));
    setKey(d, "Horizontal Resolution", toDecimals(v.xResolution, 1e3));
    setKey(d, "Vertical Resolution", toDecimals(v.yResolution, 1e3));
    setKey(d, "Resolution Unit", EXIFResUnit(v.resolutionUnit));
    setKey(d, "Orientation", EXIFOrientation(v.orientation));
    setKey(d, "Width", v.width);
    setKey(d, "Height", v.height);
    setKey(d, "Shutter Speed", toDecimals(v.shutterSpeed, 1e5));
    setKey(d, "Aperture", toDecimals(v.aperture, 1e3));
    setKey(d, "Exposure Program", EXIFExProgram(v.exposureProgram));
    setKey(d, "Metering Mode", EXIFMeteringMode(v.meteringMode));
    setKey(d, "Focal Length", toDecimals(v.focalLength, 1e3));
    setKey(d, "Subject Distance", v.subjectDistance);
    setKey(d, "Light Source", EXIFLightSource(v.lightSource));
    setKey(d, "Flash", EXIFFlash(v.flash));
    setKey(d, "ISO Rating", v.isoRating);
    setKey(d, "Brightness", toDecimals(v.brightness, 1e3));
    setKey(d, "Exposure Bias", v.exposureBias);
    setKey(d, "Maximum Aperture", toDecimals(v.maxAperture, 1e3));
    setKey(d, "Horizontal CCD Resolution", toDecimals(v.ccdXResolution, 1e3));
    setKey(d, "Vertical CCD Resolution", toDecimals(v.ccdYResolution, 1e3));
    setKey(d, "CCD Resolution Unit", EXIFCCDResUnit(v.ccdResolutionUnit));
    setKey(d, "Image Sensor Type", EXIFImageSensor(int32_t(v.sensingMethod)));
    setKey(d, "Compressed Bits Per Pixel", toDecimals(v.compressedBitsPerPixel, 1e3));
    setKey(d, "Color Space", EXIFColorSpace(v.colorSpace));
    setKey(d, "Version", EXIFVersion(v.exifVersion));
    setKey(d, "Flash Pix Version", EXIFFlashVersion(v.flashPixVersion));
}

// The read proper; returns the error message, or nothing when the result is complete.
std::optional<const char*> read(Dictionary& d, const QString& filePath, int32_t& ifd0OnlyOrientation)
{
    // The checks run in order (empty path, folder, dangling link), and each returns its message
    // before anything is opened.
    if (filePath.isEmpty())
        return kErrorNoFile;
    const QFileInfo item(filePath);
    if (item.isDir())
        return kErrorFolder;
    // A link that leads nowhere is the unresolved alias; a working link is followed like a file.
    if (item.isSymLink() && !item.exists())
        return kErrorAlias;

    metadata::ExifValues values;
    // Declared before the stream so the stream lets go of the file first.
    std::unique_ptr<QTemporaryFile> temporary;
    metadata::ByteStream stream;
    // A failed open is not fatal yet, because the resource fork may still supply the block.
    const bool opened = stream.open(filePath);

    const QString typeCode = EnableInfo::ii_GetFileType(filePath);
    const QByteArray forkBlock = Read8BIM1058Resource(filePath);

    // Both stay -1 until a source is chosen; headerPosition is 1-based.
    qint64 headerPosition = -1;
    qint64 blockEnd = -1;
    auto followTemporary = [&](const QByteArray& block) {
        temporary = writeTemporary(block);
        // open closes the current file first, then points the stream at the temporary copy.
        if (!stream.open(temporary->fileName()))
            throw ReadFailed("temporary file not opened");
        // The walk then starts at byte 0 of the temporary file and may run to its end.
        headerPosition = 1;
        blockEnd = stream.size();
    };
    if (!forkBlock.isEmpty()) {
        followTemporary(forkBlock);
    } else if (platform::sameText(typeCode, QStringLiteral("EPSF"))) {
        // EPS needs the file itself, so an unopened file ends as kErrorReading.
        if (!opened)
            throw ReadFailed("file not opened");
        const QByteArray block = EPSGetEXIF(EnableInfo::ii_EPSGetIRB(stream));
        stream.close();
        if (block.isEmpty())
            return kErrorNoEXIF;
        followTemporary(block);
    } else {
        // Without an open stream no offset is searched, and the read reports no EXIF.
        headerPosition = opened ? TIFFTagOffset(stream, typeCode) : -1;
        if (headerPosition == -1)
            return kErrorNoEXIF;
        // blockEnd bounds the walk to the JPEG segment, the Photoshop resource or the file.
        blockEnd = tiffBlockEnd(stream, typeCode, headerPosition);
    }

    // The walk takes the 0-based header offset.
    metadata::walkTiffBlock(stream, headerPosition - 1, blockEnd, values);
    stream.close();

    // An IFD0 without an EXIF sub-directory still hands back its orientation, while the dictionary
    // keeps its empty keys plus the error.
    if (!values.exifDirectoryMet) {
        ifd0OnlyOrientation = values.orientation;
        return kErrorNoEXIF;
    }
    complete(d, values);
    return std::nullopt;
}

} // namespace

void InitEXIFInfoDictionary()
{
    Dictionary d;
    for (const char* key : kInfoKeys)
        setKey(d, key, QString());
    Info = std::move(d);
}

Reading readPhoto(const QString& filePath)
{
    InitEXIFInfoDictionary();
    // Starts from a copy of the freshly built dictionary, which the read then fills.
    Reading result{*Info};
    try {
        if (const auto error = read(result.info, filePath, result.ifd0OnlyOrientation)) {
            qCDebug(lcMetadata, "EXIF not read: %s: %s", qUtf8Printable(filePath), *error);
            setKey(result.info, "Error", QString::fromLatin1(*error));
        }
    } catch (...) {
        platform::logSwallowed(lcMetadata(), "EXIF not read", filePath);
        setKey(result.info, "Error", QString::fromLatin1(kErrorReading));
    }
    // Info is updated on failure too, carrying the "Error" key.
    Info = result.info;
    return result;
}

Dictionary EXIFInfo(const QString& filePath)
{
    // ifd0OnlyOrientation is dropped; only the dictionary is returned.
    return readPhoto(filePath).info;
}

} // namespace EXIFInfo
