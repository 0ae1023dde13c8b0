/*
 * Finds one resource in a file's AppleDouble companion in two steps. findFork reads the
 * companion's entry table for the resource-fork entry. findResource then reads the fork header,
 * the map, the type list and the reference list to reach one item's data. Both steps share one
 * ByteStream and set its position before each read. Range::holds checks every offset and length
 * against the fork or the map before it is used, so any mismatch ends in nullopt rather than a
 * wrong read.
 */
#include "metadata/resource_fork.h"

#include "metadata/byte_stream.h"

#include <QDir>
#include <QFileInfo>

namespace metadata {

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kResourceForkEntry = 2;

// A span of the stream. holds takes offsets relative to start.
struct Range {
    qint64 start = 0;
    qint64 length = 0;
    bool holds(qint64 offset, qint64 n) const
    {
        // Written as n <= length - offset, not offset + n <= length, so large values cannot
        // overflow. For example, length 100, offset 90 and n 20 fail, because 20 > 10.
        return offset >= 0 && n >= 0 && offset <= length && n <= length - offset;
    }
};

// Where the resource fork lies in the companion, when it has one.
std::optional<Range> findFork(ByteStream& s)
{
    s.setPosition(0);
    if (s.readUInt32() != kAppleDoubleMagic)
        return std::nullopt;
    // The entry count lies at byte 24 and the entries follow from byte 26. Each entry is 12 bytes:
    // id, offset, length.
    s.setPosition(24);
    const int entries = s.readUInt16();
    for (int i = 0; i < entries; ++i) {
        s.setPosition(26 + qint64(i) * 12);
        // Stops when the count claims more entries than the companion holds.
        if (s.atEnd())
            break;
        const uint32_t id = s.readUInt32();
        const qint64 offset = s.readUInt32();
        const qint64 length = s.readUInt32();
        if (id != kResourceForkEntry)
            continue;
        // These offsets are absolute in the companion. A fork shorter than its 16-byte header, or
        // one running past the end, is rejected.
        if (length < 16 || offset + length > s.size())
            return std::nullopt;
        return Range{offset, length};
    }
    return std::nullopt;
}

std::optional<QByteArray> findResource(ByteStream& s, const Range& fork, const QByteArray& type, int id)
{
    auto at = [&](qint64 offset) { s.setPosition(fork.start + offset); };

    at(0);
    const qint64 dataOffset = s.readUInt32();
    const qint64 mapOffset = s.readUInt32();
    const qint64 dataLength = s.readUInt32();
    const qint64 mapLength = s.readUInt32();
    // The header's offsets are relative to the fork's start. Data and map must both lie inside the
    // fork, and the map must be long enough for the read at its offset 24.
    if (!fork.holds(dataOffset, dataLength) || !fork.holds(mapOffset, mapLength) || mapLength < 30)
        return std::nullopt;
    const Range map{mapOffset, mapLength};

    at(mapOffset + 24);
    const qint64 typeList = s.readUInt16();
    if (!map.holds(typeList, 2))
        return std::nullopt;
    at(mapOffset + typeList);
    // Counts are stored minus one, so a stored 0 means one type.
    const int types = s.readUInt16() + 1;
    for (int t = 0; t < types; ++t) {
        const qint64 typeEntry = typeList + 2 + qint64(t) * 8;
        if (!map.holds(typeEntry, 8))
            return std::nullopt;
        at(mapOffset + typeEntry);
        if (s.read(4) != type)
            continue;
        const int refs = s.readUInt16() + 1;
        // The reference list's offset counts from the type list, not from the map.
        const qint64 refList = typeList + s.readUInt16();
        for (int r = 0; r < refs; ++r) {
            const qint64 ref = refList + qint64(r) * 12;
            if (!map.holds(ref, 12))
                return std::nullopt;
            at(mapOffset + ref);
            if (s.readInt16() != id)
                continue;
            s.readUInt16(); // name offset
            const uint32_t attrsAndOffset = s.readUInt32();
            // The high byte holds attributes and is dropped. The low 24 bits give the item's
            // offset within the data section, where a 4-byte length precedes the bytes.
            const qint64 itemOffset = attrsAndOffset & 0x00FFFFFF;
            if (!fork.holds(dataOffset + itemOffset, 4))
                return std::nullopt;
            at(dataOffset + itemOffset);
            const qint64 length = s.readUInt32();
            if (!fork.holds(dataOffset + itemOffset + 4, length))
                return std::nullopt;
            return s.read(length);
        }
        // The first entry of the matching type ends the search, whether or not the id was found.
        return std::nullopt; // one list per type
    }
    return std::nullopt;
}

} // namespace

QString appleDoublePath(const QString& filePath)
{
    const QFileInfo info(filePath);
    return QDir(info.path()).filePath(QStringLiteral("._") + info.fileName());
}

std::optional<QByteArray> readResource(const QString& filePath, const QByteArray& type, int id)
{
    if (filePath.isEmpty())
        return std::nullopt;
    ByteStream s;
    const QString companion = appleDoublePath(filePath);
    // The folder check comes first, so a directory named like the companion is never opened as a
    // stream.
    if (QFileInfo(companion).isDir() || !s.open(companion))
        return std::nullopt;
    const std::optional<Range> fork = findFork(s);
    if (!fork)
        return std::nullopt;
    return findResource(s, *fork, type, id);
}

} // namespace metadata
