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
    put32(ihdr + 4 + 13, crc32(png.mid(ihdr, 4 + 13)));
    return png;
}

} // namespace testsupport
