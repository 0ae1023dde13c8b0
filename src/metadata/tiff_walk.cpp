/*
 * Walks a TIFF block into ExifValues. walkTiffBlock sets the byte order from the header mark,
 * reads IFD0's offset and hands it to a Walker. The Walker reads each 12-byte entry's tag and
 * fills the matching field. The EXIF pointer in IFD0 recurses into the sub-directory, whose
 * entries hold no pointer, so nesting goes one level deep. The sub-directory walk stops at the
 * sensing-method tag. Offsets in entries count from headerOffset. Texts are capped by their count,
 * a fixed maximum and blockEnd. One entry counter, shared across the nested walks, throws
 * WalkTooLong when exceeded.
 */
#include "metadata/tiff_walk.h"

#include "metadata/byte_stream.h"
#include "metadata/enable_info.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace metadata {

namespace {

// The code reads the tag at +0, the type at +2, the count at +4 and the value or offset at +8.
constexpr qint64 kEntrySize = 12;
constexpr qint64 kFixedTextLength = 100;
// Upper bound for the two sub-directory date texts.
constexpr qint64 kDateTextLength = 20;
// No text the reader keeps is longer; a count that claims more is damaged or hostile.
constexpr qint64 kMaxTextLength = 64 * 1024;
// One full IFD0 and one full sub-directory: more than any sound block needs.
constexpr qint64 kMaxEntriesPerRead = 2 * 65535;

constexpr uint16_t kTagExifPointer = 34665;
constexpr uint16_t kTagSensingMethod = 41495;

class Walker {
public:
    // Holds references only: the stream and values must outlive the Walker.
    Walker(ByteStream& s, qint64 headerOffset, qint64 blockEnd, ExifValues& v)
        : m_s(s), m_header(headerOffset), m_blockEnd(blockEnd), m_v(v)
    {
    }

    void walk(qint64 directory, bool subDirectory)
    {
        m_s.setPosition(directory);
        // A 16-bit count, so one directory claims at most 65535 entries.
        const qint64 count = m_s.readUInt16();
        for (qint64 i = 0; i < count; ++i) {
            const qint64 entry = directory + 2 + i * kEntrySize;
            // Past the end every tag reads as 0, which no table holds: stopping here reads the same.
            if (entry >= m_s.size())
                break;
            // Counts across the nested walks. An IFD0 whose many pointer entries each re-walk a
            // large sub-directory throws once the total passes 131070.
            if (++m_entries > kMaxEntriesPerRead)
                throw WalkTooLong();
            // Set again for each entry because the entry readers, and a nested walk, move the
            // stream.
            m_s.setPosition(entry);
            const uint16_t tag = m_s.readUInt16();
            if (subDirectory)
                readSubDirectoryEntry(tag, entry);
            else
                readIfd0Entry(tag, entry);
            // Later sub-directory entries stay unread.
            if (subDirectory && tag == kTagSensingMethod)
                return;
        }
    }

private:
    // The first two bytes of the value field, in the block's byte order.
    uint16_t shortValue(qint64 entry)
    {
        m_s.setPosition(entry + 8);
        return m_s.readUInt16();
    }

    uint32_t longValue(qint64 entry)
    {
        m_s.setPosition(entry + 8);
        return m_s.readUInt32();
    }

    double rationalValue(qint64 entry)
    {
        // The value field holds the rational's offset from the header.
        m_s.setPosition(m_header + longValue(entry));
        return EnableInfo::ii_ReadRational(m_s);
    }

    // Up to length bytes of a text at offset (from the header), kept inside the block and under
    // the cap whatever the entry claims: a count of 4 GB must not become a read of 4 GB.
    QByteArray text(uint32_t offset, qint64 length)
    {
        const qint64 at = m_header + offset;
        m_s.setPosition(at);
        // For example, a claimed length of 4 GB with the block ending 200 bytes after at reads 200
        // bytes.
        return m_s.read(std::min({length, kMaxTextLength, m_blockEnd - at}));
    }

    // A text of 4 bytes or fewer lies in the value field itself, as TIFF stores it.
    std::optional<QByteArray> inlineText(qint64 entry)
    {
        m_s.setPosition(entry + 4);
        const uint32_t count = m_s.readUInt32();
        // A count of 0 or above 4 means the text lies at an offset instead.
        if (count == 0 || count > 4)
            return std::nullopt;
        m_s.setPosition(entry + 8);
        return m_s.read(count);
    }

    // The entry's count bounds every text: a text stored without its closing zero byte must
    // not run on into the bytes that follow it.
    uint32_t textCount(qint64 entry)
    {
        m_s.setPosition(entry + 4);
        return m_s.readUInt32();
    }

    QString fixedText(qint64 entry)
    {
        QByteArray bytes;
        if (const auto small = inlineText(entry)) {
            bytes = *small;
        } else {
            // For example, a count of 30 reads 30 bytes, while a count of 500 reads 100.
            const qint64 length = std::min<qint64>(kFixedTextLength, textCount(entry));
            bytes = text(longValue(entry), length);
        }
        // Without a zero byte the whole text is kept.
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        return QString::fromLatin1(bytes);
    }

    QString countedText(qint64 entry)
    {
        if (const auto small = inlineText(entry))
            return QString::fromLatin1(*small);
        m_s.setPosition(entry + 4);
        const uint32_t length = m_s.readUInt32();
        const uint32_t offset = m_s.readUInt32();
        // An offset of 0 reads as no text.
        if (offset == 0)
            return {};
        return QString::fromLatin1(text(offset, length));
    }

    QString dateText(qint64 entry)
    {
        if (const auto small = inlineText(entry))
            return QString::fromLatin1(*small);
        // At most 20 bytes, or fewer when the count says so.
        const qint64 length = std::min<qint64>(kDateTextLength, textCount(entry));
        return QString::fromLatin1(text(longValue(entry), length));
    }

    QString versionText(qint64 entry)
    {
        // The four bytes of the value field itself, whatever the count.
        m_s.setPosition(entry + 8);
        return QString::fromLatin1(m_s.read(4));
    }

    void dimension(qint64 entry, double& value)
    {
        m_s.setPosition(entry + 2);
        const uint16_t type = m_s.readUInt16();
        // Type 3 reads a short and type 4 a long. Any other type leaves the value as it was, 0
        // unless an earlier entry set it.
        if (type == 3)
            value = shortValue(entry);
        else if (type == 4)
            value = longValue(entry);
    }

    // Unlisted tags are skipped. fixedText cuts at the first zero byte, while countedText keeps
    // the counted bytes as read.
    void readIfd0Entry(uint16_t tag, qint64 entry)
    {
        switch (tag) {
        case 271:
            m_v.make = fixedText(entry);
            break;
        case 272:
            m_v.model = fixedText(entry);
            break;
        case 274:
            m_v.orientation = shortValue(entry);
            break;
        case 282:
            m_v.xResolution = rationalValue(entry);
            break;
        case 283:
            m_v.yResolution = rationalValue(entry);
            break;
        case 296:
            m_v.resolutionUnit = shortValue(entry);
            break;
        case 305:
            m_v.software = countedText(entry);
            break;
        case 306:
            m_v.dateTime = countedText(entry);
            break;
        case 315:
            m_v.artist = countedText(entry);
            break;
        case 33432:
            m_v.copyright = fixedText(entry);
            break;
        case kTagExifPointer:
            m_v.exifDirectoryMet = true;
            // The flag is set before the walk, so it is true even when the sub-directory is empty
            // or lies past the end.
            walk(m_header + longValue(entry), true);
            break;
        default:
            break;
        }
    }

    void readSubDirectoryEntry(uint16_t tag, qint64 entry)
    {
        switch (tag) {
        case 33434:
            m_v.exposureTime = rationalValue(entry);
            break;
        case 33437:
            m_v.fNumber = rationalValue(entry);
            break;
        case 34850:
            m_v.exposureProgram = shortValue(entry);
            break;
        case 34855:
            m_v.isoRating = shortValue(entry);
            break;
        case 36864:
            m_v.exifVersion = versionText(entry);
            break;
        case 36867:
            m_v.dateTimeOriginal = dateText(entry);
            break;
        case 36868:
            m_v.dateTimeDigitized = dateText(entry);
            break;
        case 37122:
            m_v.compressedBitsPerPixel = rationalValue(entry);
            break;
        case 37377:
            // For example, a value of 5 gives 1/32 = 0.03125 seconds.
            m_v.shutterSpeed = 1.0 / std::pow(2.0, rationalValue(entry));
            break;
        case 37378:
            // For example, a value of 4 gives about 4.0.
            m_v.aperture = std::pow(1.4142, rationalValue(entry));
            break;
        case 37379:
            m_v.brightness = rationalValue(entry);
            break;
        case 37380:
            m_v.exposureBias = rationalValue(entry);
            break;
        case 37381:
            m_v.maxAperture = std::pow(1.4142, rationalValue(entry));
            break;
        case 37382:
            m_v.subjectDistance = rationalValue(entry);
            break;
        case 37383:
            m_v.meteringMode = shortValue(entry);
            break;
        case 37384:
            m_v.lightSource = shortValue(entry);
            break;
        case 37385:
            m_v.flash = shortValue(entry);
            break;
        case 37386:
            m_v.focalLength = rationalValue(entry);
            break;
        case 40960:
            m_v.flashPixVersion = versionText(entry);
            break;
        case 40961:
            m_v.colorSpace = shortValue(entry);
            break;
        case 40962:
            dimension(entry, m_v.width);
            break;
        case 40963:
            dimension(entry, m_v.height);
            break;
        case 41486:
            m_v.ccdXResolution = rationalValue(entry);
            break;
        case 41487:
            m_v.ccdYResolution = rationalValue(entry);
            break;
        case 41488:
            m_v.ccdResolutionUnit = shortValue(entry);
            break;
        case kTagSensingMethod:
            m_v.sensingMethod = shortValue(entry);
            break;
        default:
            break;
        }
    }

    ByteStream& m_s;
    const qint64 m_header;
    const qint64 m_blockEnd;
    ExifValues& m_v;
    qint64 m_entries = 0;
};

} // namespace

void walkTiffBlock(ByteStream& stream, qint64 headerOffset, qint64 blockEnd, ExifValues& values)
{
    stream.setPosition(headerOffset);
    const QByteArray mark = stream.read(2);
    if (sameBytes(mark, QByteArrayLiteral("II")))
        stream.setLittleEndian(true);
    else if (sameBytes(mark, QByteArrayLiteral("MM")))
        stream.setLittleEndian(false);
    stream.readUInt16(); // 42, not checked
    // IFD0's offset counts from the header, like every offset in the block.
    const qint64 ifd0 = stream.readUInt32();
    Walker(stream, headerOffset, blockEnd, values).walk(headerOffset + ifd0, false);
}

} // namespace metadata
