// The PNG decoder: Qt's PNG reader, with the size checked from the header before decoding.
#include "platform/picture/picture.h"

#include "platform/picture/picture_log.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <array>
#include <cmath>

namespace platform {

namespace {

// Enough for the largest picture we accept as 32-bit pixels, with room for the reader's own work.
constexpr int kAllocationLimitMegabytes = int(kMaxDecodedPixels * 4 / (1024 * 1024)) + 64;

// c' = round(255 (c / 255)^(1 / gamma)) on the colour channels; alpha is left alone.
void applyGamma(QImage& rgba, double gamma)
{
    std::array<uint, 256> lut{};
    for (int c = 0; c < 256; ++c)
        lut[size_t(c)] = uint(std::lround(255.0 * std::pow(c / 255.0, 1.0 / gamma)));
    for (int y = 0; y < rgba.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(rgba.scanLine(y));
        for (int x = 0; x < rgba.width(); ++x)
            p[x] = (p[x] & 0xFF000000u) | (lut[qRed(p[x])] << 16) | (lut[qGreen(p[x])] << 8) | lut[qBlue(p[x])];
    }
}

// `source` names the picture in the log: its path, or nothing for bytes in memory.
PngPicture decode(QIODevice& device, double gamma, const QString& source)
{
    QImageReader reader(&device, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        logRefusal("PNG", source, device.size(), "no image size",
                   reader.canRead() ? reader.errorString() : QStringLiteral("not PNG data"));
        return {};
    }
    if (qint64(size.width()) * size.height() > kMaxDecodedPixels) {
        logRefusal("PNG", source, device.size(), "size out of bounds", sizeText(size.width(), size.height()));
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        logRefusal("PNG", source, device.size(), "unreadable", reader.errorString());
        return {};
    }
    PngPicture png;
    png.rgba = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (gamma > 0.0 && gamma != 1.0)
        applyGamma(png.rgba, gamma);
    return png;
}

} // namespace

PngPicture pngFromBytes(const QByteArray& bytes, double gamma)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return decode(buffer, gamma, {});
}

PngPicture openAsPng(const QString& path, double gamma)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logRefusal("PNG", path, file.size(), "cannot open", file.errorString());
        return {};
    }
    return decode(file, gamma, path);
}

} // namespace platform
