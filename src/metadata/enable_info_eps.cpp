// Cutting the hex-coded Photoshop resource section out of an EPS file.

#include "metadata/byte_stream.h"
#include "metadata/enable_info.h"

namespace EnableInfo {

namespace {
constexpr qint64 kSearchBlock = 65536;
// Taken from the section start when no end marker lies in the searched block.
constexpr qint64 kFallbackLength = 50000;
} // namespace

QByteArray ii_EPSGetIRB(metadata::ByteStream& stream)
{
    stream.setPosition(0);
    const bool dosHeader = metadata::sameBytes(stream.read(4), ii_HexToString("C5D0D3C6"));
    qint64 start = 0;
    QByteArray block;
    if (dosHeader) {
        stream.setLittleEndian(true);
        start = stream.readUInt32();
        stream.setPosition(start + 1);
        block = stream.read(kSearchBlock);
        stream.setLittleEndian(false);
    } else {
        stream.setPosition(1);
        block = stream.read(kSearchBlock);
    }

    const qint64 a = metadata::findBytes(block, QByteArrayLiteral("3842494D")) + 1;
    const qint64 b = metadata::findBytes(block, QByteArrayLiteral("%EndPhotoshop")) + 1;
    // An end marker before the section start leaves nothing to take.
    const qint64 length = b > 0 ? std::max<qint64>(b - a, 0) : kFallbackLength;
    if (a == 0)
        return block;

    stream.setPosition(start + a);
    QByteArray section = stream.read(length);
    section.removeIf([dosHeader](char c) { return c == '%' || c == ' ' || c == '\r' || (dosHeader && c == '\n'); });
    return section;
}

} // namespace EnableInfo
