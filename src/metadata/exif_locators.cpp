// Locating the TIFF block: the signature search of TIFF and JPEG files, the image-resource walk of
// Photoshop documents, the resource fork and the hex records of an EPS Photoshop section.

#include "metadata/byte_stream.h"
#include "metadata/enable_info.h"
#include "metadata/exif_info.h"
#include "metadata/resource_fork.h"
#include "platform/base/text.h"

#include <algorithm>

namespace EXIFInfo {

namespace {

// The search window of TIFF and JPEG files: a header farther in is not looked for.
constexpr qint64 kSearchBlock = 65536;
constexpr int kEXIFResourceId = 1058;

qint64 searchSignature(metadata::ByteStream& stream)
{
    const QByteArray block = stream.read(kSearchBlock);
    // Big-endian first, over the whole block, so it wins over an earlier little-endian one.
    qint64 at = metadata::findBytes(block, EnableInfo::ii_HexToString("4D4D002A"));
    if (at >= 0) {
        stream.setLittleEndian(false);
        return at + 1;
    }
    at = metadata::findBytes(block, EnableInfo::ii_HexToString("49492A00"));
    if (at >= 0) {
        stream.setLittleEndian(true);
        return at + 1;
    }
    return -1;
}

qint64 walkPhotoshopResources(metadata::ByteStream& stream)
{
    stream.setPosition(28);
    const int16_t colourModeLength = stream.readInt16();
    stream.setPosition(qint64(colourModeLength) + 30);
    stream.readUInt32(); // length of the resources section, not needed
    // Each pass moves forward by at least the 11 bytes of a record's fixed fields, and a pass
    // that starts outside the file reads no "8BIM", so the walk always ends.
    for (;;) {
        if (!metadata::sameBytes(stream.read(4), QByteArrayLiteral("8BIM")))
            return -1;
        const int id = stream.readUInt16();
        const QByteArray lengthByte = stream.read(1);
        const int nameLength = lengthByte.isEmpty() ? 0 : static_cast<unsigned char>(lengthByte[0]);
        stream.setPosition(stream.position() + nameLength + ((nameLength + 1) % 2 == 1 ? 1 : 0));
        const qint64 sizeField = stream.position();
        qint64 size = stream.readUInt32();
        if (size % 2 == 1)
            ++size;
        // Seek past the data instead of reading it: same place, nothing loaded.
        stream.setPosition(stream.position() + size);
        if (id == kEXIFResourceId)
            return sizeField + 5;
    }
}

uint32_t bigEndian(const QByteArray& bytes)
{
    uint32_t v = 0;
    for (const char c : bytes)
        v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}

// The end of the JPEG segment whose data hold the byte at offset, found by following the segment
// lengths from the start of the file; -1 when no segment before the image data holds it (the
// signature search also finds headers in scan data or in a broken segment chain).
qint64 jpegSegmentEnd(metadata::ByteStream& stream, qint64 offset)
{
    qint64 pos = 2; // after FF D8
    while (pos < offset) {
        stream.setPosition(pos);
        const QByteArray marker = stream.read(2);
        if (marker.size() < 2 || static_cast<unsigned char>(marker[0]) != 0xFF)
            return -1;
        const auto code = static_cast<unsigned char>(marker[1]);
        if (code == 0xFF) { // fill byte before a marker
            ++pos;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) { // markers without a length
            pos += 2;
            continue;
        }
        if (code == 0xD9 || code == 0xDA) // end of image, start of scan: no segments follow
            return -1;
        const qint64 length = bigEndian(stream.read(2));
        if (length < 2)
            return -1;
        const qint64 end = pos + 2 + length;
        if (offset < end)
            return offset >= pos + 4 ? end : -1;
        pos = end;
    }
    return -1;
}

} // namespace

qint64 tiffBlockEnd(metadata::ByteStream& stream, const QString& typeCode, qint64 headerPosition)
{
    const qint64 header = headerPosition - 1;
    qint64 end = -1;
    if (platform::sameText(typeCode, QStringLiteral("JPEG"))) {
        end = jpegSegmentEnd(stream, header);
    } else if (platform::sameText(typeCode, QStringLiteral("8BPS")) && header >= 4) {
        // The resource's size field lies just before its data.
        stream.setPosition(header - 4);
        end = header + bigEndian(stream.read(4));
    }
    return end >= 0 ? std::min(end, stream.size()) : stream.size();
}

qint64 TIFFTagOffset(metadata::ByteStream& stream, const QString& typeCode)
{
    if (platform::sameText(typeCode, QStringLiteral("TIFF")) || platform::sameText(typeCode, QStringLiteral("JPEG")))
        return searchSignature(stream);
    if (platform::sameText(typeCode, QStringLiteral("8BPS")))
        return walkPhotoshopResources(stream);
    return -1;
}

QByteArray Read8BIM1058Resource(const QString& filePath)
{
    return metadata::readResource(filePath, QByteArrayLiteral("8BIM"), kEXIFResourceId).value_or(QByteArray());
}

QByteArray EPSGetEXIF(const QByteArray& hexText)
{
    // Positions are 0-based here; every pass moves forward by at least 24 digits, and the data
    // size is taken unsigned, so the walk cannot turn back on itself.
    auto field = [&hexText](qint64 at, qint64 n) -> qint64 {
        if (at >= hexText.size())
            return 0;
        const QByteArray digits = hexText.mid(qsizetype(at), qsizetype(n));
        qint64 value = 0;
        for (const char c : digits) {
            const int d = QByteArray("0123456789ABCDEF").indexOf(char(c >= 'a' && c <= 'f' ? c - 32 : c));
            if (d < 0)
                break;
            value = value * 16 + d;
        }
        return value;
    };

    qint64 pos = 0;
    while (pos < hexText.size()) {
        if (!metadata::sameBytes(hexText.mid(qsizetype(pos), 8), QByteArrayLiteral("3842494D")))
            return {};
        const qint64 id = field(pos + 8, 4);
        const qint64 nameLength = field(pos + 12, 2);
        pos += 14 + 2 * nameLength + (nameLength % 2 == 0 ? 2 : 0);
        const qint64 size = field(pos, 8);
        pos += 8;
        const qint64 dataStart = pos;
        pos += 2 * size + (size % 2 == 1 ? 2 : 0);
        if (id == kEXIFResourceId) {
            if (dataStart >= hexText.size())
                return {};
            return EnableInfo::ii_HexToString(
                hexText.mid(qsizetype(dataStart), qsizetype(std::min<qint64>(2 * size, hexText.size() - dataStart))));
        }
    }
    return {};
}

} // namespace EXIFInfo
