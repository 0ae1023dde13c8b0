#pragma once
// Small pixel helpers shared by the picture operations: direct scanline access and the
// arithmetic of mixing and grey levels. Internal to the picture layer.

#include "platform/picture/picture.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::pixels {

inline QRgb* row(QImage& img, int y)
{
    return reinterpret_cast<QRgb*>(img.scanLine(y));
}
inline const QRgb* row(const QImage& img, int y)
{
    return reinterpret_cast<const QRgb*>(img.constScanLine(y));
}
inline uchar* row8(QImage& img, int y)
{
    return img.scanLine(y);
}
inline const uchar* row8(const QImage& img, int y)
{
    return img.constScanLine(y);
}

inline QRgb opaque(QColor c)
{
    return c.rgb() | 0xFF000000u;
}

inline int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
inline int clamp255(double v)
{
    // Clamped before it is rounded: a value beyond the int range would not survive the conversion.
    return v <= 0.0 ? 0 : (v >= 255.0 ? 255 : int(std::lround(v)));
}

// Grey level of a colour, as the mask reads it: (11 r + 16 g + 5 b) / 32.
inline int grey(QRgb c)
{
    return qGray(c);
}

// a over b with a's coverage 0..255, rounded.
inline int mixChannel(int a, int b, int coverage)
{
    const int v = a * coverage + b * (255 - coverage) + 128;
    return (v + (v >> 8)) >> 8; // rounded division by 255
}
inline QRgb mix(QRgb a, QRgb b, int coverage)
{
    return qRgb(mixChannel(qRed(a), qRed(b), coverage), mixChannel(qGreen(a), qGreen(b), coverage),
                mixChannel(qBlue(a), qBlue(b), coverage));
}

using Lut = std::array<uchar, 256>;

// A picture's colour pixels through one lookup table per channel (the alpha byte set opaque).
inline QImage mapChannels(const QImage& src, const Lut& r, const Lut& g, const Lut& b)
{
    QImage out(src.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = row(src, y);
        QRgb* d = row(out, y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = s[x];
            d[x] = 0xFF000000u | (uint(r[(p >> 16) & 0xFF]) << 16) | (uint(g[(p >> 8) & 0xFF]) << 8) | b[p & 0xFF];
        }
    }
    return out;
}

inline QImage asRgb32(QImage img)
{
    if (img.isNull() || img.format() == QImage::Format_RGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32);
}

inline QImage asGray8(QImage img)
{
    if (img.isNull() || img.format() == QImage::Format_Grayscale8)
        return img;
    return img.convertToFormat(QImage::Format_Grayscale8);
}

// The same picture with its colour in Format_RGB32 and its mask in Format_Grayscale8 (or none
// when it does not match the colour's size), for callers that filled the members directly. Cheap
// when they already are: the pixel data is shared, not copied.
inline Picture normalised(const Picture& p)
{
    Picture out;
    out.image = asRgb32(p.image);
    if (!p.mask.isNull() && p.mask.size() == p.image.size())
        out.mask = asGray8(p.mask);
    return out;
}

} // namespace platform::pixels
