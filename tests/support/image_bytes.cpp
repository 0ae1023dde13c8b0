/*
 * Builds encoded image bytes for tests: encodedImage writes a QImage through a QBuffer into a byte
 * array, and the two PNG helpers edit such bytes at fixed offsets of the PNG layout, recomputing
 * or deliberately spoiling a chunk checksum with a local CRC-32.
 */
#include "image_bytes.h"

#include <QBuffer>

namespace testsupport {

QByteArray encodedImage(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

namespace {

// Bitwise CRC-32 with the reflected polynomial PNG uses; the mask 0u - (crc & 1u) is all ones when
// the low bit is set, which applies the polynomial without a branch.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QByteArray pngClaimingSize(const QImage& image, quint32 width, quint32 height)
{
    QByteArray png = encodedImage(image, "PNG");
    const qsizetype ihdr = png.indexOf("IHDR");
    if (ihdr < 0)
        return {};
    const auto put32 = [&png](qsizetype at, quint32 value) {
        for (int k = 0; k < 4; ++k)
            png[at + k] = char((value >> (24 - 8 * k)) & 0xFF);
    };
    put32(ihdr + 4, width);
    put32(ihdr + 8, height);
    // The checksum covers the chunk type and the 13 header bytes, and is stored right after them
    // at IHDR + 17.
    put32(ihdr + 4 + 13, crc32(png.mid(ihdr, 4 + 13)));
    return png;
}

QByteArray pngWithDamagedText(const QByteArray& png)
{
    const QByteArray text("Comment\0hello", 13);
    QByteArray chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((text.size() >> shift) & 0xFF));
    chunk += "tEXt" + text;
    const quint32 wrong = ~crc32(chunk.mid(4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((wrong >> shift) & 0xFF));
    const qsizetype afterHeader = 8 + 25; // the signature, then the header chunk
    return png.size() > afterHeader ? png.left(afterHeader) + chunk + png.mid(afterHeader) : QByteArray();
}

} // namespace testsupport
