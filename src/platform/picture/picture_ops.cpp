// Colour operations, mirrors, quarter turns and scaling. Each walks the scanlines directly.
#include "platform/picture/picture.h"

#include "platform/picture/picture_pixels.h"

#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Each channel value goes through a line of slope 1 + x that pivots on 128, clamped to 0..255.
// With x = 0 every value is kept. With x = 0.5, 200 becomes 128 + 72 * 1.5 = 236 and 50 becomes
// 128 - 78 * 1.5 = 11. With x = -1 every value becomes 128.
pixels::Lut contrastLut(double x)
{
    pixels::Lut lut{};
    for (int c = 0; c < 256; ++c)
        lut[c] = uchar(pixels::clamp255(128.0 + (c - 128) * (1.0 + x)));
    return lut;
}

// A new picture with the colour pixels of `image` and the mask of `like` (colour operations
// leave what shows where unchanged).
Picture withMaskOf(QImage image, const Picture& like)
{
    Picture out;
    out.image = std::move(image);
    // A null image, such as one whose allocation failed, gets no mask, so the result is null as a
    // whole rather than a mask without colour.
    if (!out.image.isNull())
        out.mask = like.mask;
    return out;
}

// Builds an image of `size` in src's format by pulling each destination pixel from the point
// sourceOf gives, and every such point must lie inside src. Depth 32 is read as whole QRgb values;
// any other depth is read one byte a pixel, which fits the Grayscale8 mask.
template <typename Map> QImage remapped(const QImage& src, QSize size, Map sourceOf)
{
    // sourceOf(x, y) gives the source point of destination pixel (x, y).
    QImage out(size, src.format());
    if (out.isNull())
        return {};
    const int bpp = src.depth() / 8;
    for (int y = 0; y < size.height(); ++y) {
        uchar* d = out.scanLine(y);
        if (bpp == 4) {
            auto* d32 = reinterpret_cast<QRgb*>(d);
            for (int x = 0; x < size.width(); ++x) {
                const QPoint p = sourceOf(x, y);
                d32[x] = pixels::row(src, p.y())[p.x()];
            }
        } else {
            for (int x = 0; x < size.width(); ++x) {
                const QPoint p = sourceOf(x, y);
                d[x] = src.constScanLine(p.y())[p.x()];
            }
        }
    }
    return out;
}

// Counter-clockwise quarter turn: destination (x, y) comes from source (w - 1 - y, x).
QImage turn90(const QImage& src)
{
    if (src.isNull())
        return {};
    const int w = src.width();
    // For a 3x2 source (w = 3) the result is 2x3, and destination (0, 0) takes source (2, 0), the
    // top-right corner, so the source's top row becomes the left column read upward.
    return remapped(src, QSize(src.height(), w), [w](int x, int y) { return QPoint(w - 1 - y, x); });
}

// Clockwise quarter turn: destination (x, y) comes from source (y, h - 1 - x).
QImage turn270(const QImage& src)
{
    if (src.isNull())
        return {};
    const int h = src.height();
    // For a 3x2 source (h = 2) the result is 2x3, and destination (0, 0) takes source (0, 1), the
    // bottom-left corner.
    return remapped(src, QSize(h, src.width()), [h](int x, int y) { return QPoint(y, h - 1 - x); });
}

QImage mirrored(const QImage& src, bool horizontal, bool vertical)
{
    if (src.isNull())
        return {};
    return src.mirrored(horizontal, vertical);
}

QImage scaledImage(const QImage& src, int width, int height, bool antiAlias)
{
    if (src.isNull() || width <= 0 || height <= 0)
        return {};
    // At the same size a copy is returned instead of calling scaled, so the result still has pixel
    // data of its own.
    if (src.size() == QSize(width, height))
        return src.copy();
    return src.scaled(width, height, Qt::IgnoreAspectRatio,
                      antiAlias ? Qt::SmoothTransformation : Qt::FastTransformation);
}

} // namespace

Picture Rotate90MBS(const Picture& picture)
{
    // normalised gives RGB32 colour and a Grayscale8 mask of the same size, or none, which matches
    // remapped's 4-byte and 1-byte paths. A null mask turns into a null mask.
    const Picture p = pixels::normalised(picture);
    Picture out;
    out.image = turn90(p.image);
    out.mask = turn90(p.mask);
    return out;
}

// A half turn equals mirroring both ways.
Picture Rotate180MBS(const Picture& picture)
{
    const Picture p = pixels::normalised(picture);
    Picture out;
    out.image = mirrored(p.image, true, true);
    out.mask = mirrored(p.mask, true, true);
    return out;
}

Picture Rotate270MBS(const Picture& picture)
{
    const Picture p = pixels::normalised(picture);
    Picture out;
    out.image = turn270(p.image);
    out.mask = turn270(p.mask);
    return out;
}

Picture HMirrorMBS(const Picture& picture)
{
    const Picture p = pixels::normalised(picture);
    Picture out;
    out.image = mirrored(p.image, true, false);
    out.mask = mirrored(p.mask, true, false);
    return out;
}

Picture VMirrorMBS(const Picture& picture)
{
    const Picture p = pixels::normalised(picture);
    Picture out;
    out.image = mirrored(p.image, false, true);
    out.mask = mirrored(p.mask, false, true);
    return out;
}

// Only the colour is scaled, and the result has no mask even when p had one. asRgb32 keeps it in
// Format_RGB32 whatever format scaled returns.
Picture ScaleMBS(const Picture& p, int width, int height, bool antiAlias)
{
    Picture out;
    out.image = pixels::asRgb32(scaledImage(p.image, width, height, antiAlias));
    return out;
}

Picture ScaleImageAndMaskMBS(const Picture& picture, int width, int height, bool antiAlias)
{
    const Picture p = pixels::normalised(picture);
    Picture out = ScaleMBS(p, width, height, antiAlias);
    // The mask is scaled only when the colour scaled; a non-positive size leaves a null picture
    // with no mask.
    if (!out.isNull() && p.hasMask())
        out.mask = pixels::asGray8(scaledImage(p.mask, width, height, antiAlias));
    return out;
}

Picture ChangeContrastMBS(const Picture& picture, double xr, double xg, double xb)
{
    const Picture p = pixels::normalised(picture);
    if (p.isNull())
        return {};
    return withMaskOf(pixels::mapChannels(p.image, contrastLut(xr), contrastLut(xg), contrastLut(xb)), p);
}

Picture ChangeBrightnessLinearMBS(const Picture& picture, double x)
{
    const Picture p = pixels::normalised(picture);
    if (p.isNull())
        return {};
    // Adds x to each channel and clamps: x = 40 takes 230 to 255 and 10 to 50, and x = -40 takes
    // 10 to 0.
    pixels::Lut lut{};
    for (int c = 0; c < 256; ++c)
        lut[c] = uchar(pixels::clamp255(c + x));
    return withMaskOf(pixels::mapChannels(p.image, lut, lut, lut), p);
}

// Per channel the result is round(s * sourceWeight + d * destWeight), clamped, with the source's
// size and mask. For weights 0.5 and 0.5 with reds 200 and 100, 6553600 + 3276800 = 9830400 gives
// 150. Dest pixels outside its own size, or a null dest, count as black.
Picture BlendPicturesMBS(const Picture& sourcePicture, double sourceWeight, const Picture& destPicture,
                         double destWeight)
{
    const Picture source = pixels::normalised(sourcePicture);
    const Picture dest = pixels::normalised(destPicture);
    if (source.isNull())
        return {};
    // Fixed point with 16 fraction bits: exact for the weights 0 and 1, within 1/65536 otherwise.
    std::array<std::int64_t, 256> ls{}, ld{};
    for (int c = 0; c < 256; ++c) {
        ls[c] = std::llround(c * sourceWeight * 65536.0);
        ld[c] = std::llround(c * destWeight * 65536.0);
    }
    // Adding 32768 before the shift rounds to nearest; sums from negative weights clamp to 0,
    // large ones to 255.
    auto channel = [](std::int64_t v) -> uint {
        v = (v + 32768) >> 16;
        return uint(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    QImage out(source.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int w = source.width();
    // The overlap keeps every read of dest inside its own rows and columns when it is smaller than
    // the source.
    const int overlapW = dest.isNull() ? 0 : std::min(w, dest.width());
    const int overlapH = dest.isNull() ? 0 : std::min(source.height(), dest.height());
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* s = pixels::row(source.image, y);
        const QRgb* d = y < overlapH ? pixels::row(dest.image, y) : nullptr;
        QRgb* o = pixels::row(out, y);
        for (int x = 0; x < w; ++x) {
            const QRgb a = s[x];
            const QRgb b = (d && x < overlapW) ? d[x] : 0u;
            o[x] = 0xFF000000u | (channel(ls[(a >> 16) & 0xFF] + ld[(b >> 16) & 0xFF]) << 16) |
                   (channel(ls[(a >> 8) & 0xFF] + ld[(b >> 8) & 0xFF]) << 8) | channel(ls[a & 0xFF] + ld[b & 0xFF]);
        }
    }
    return withMaskOf(std::move(out), source);
}

Picture InvertMBS(const Picture& picture)
{
    const Picture p = pixels::normalised(picture);
    if (p.isNull())
        return {};
    QImage out(p.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int w = p.width();
    for (int y = 0; y < p.height(); ++y) {
        const QRgb* s = pixels::row(p.image, y);
        QRgb* d = pixels::row(out, y);
        for (int x = 0; x < w; ++x)
            d[x] = s[x] ^ 0x00FFFFFFu;
    }
    return withMaskOf(std::move(out), p);
}

// copy() gives the result pixel data of its own even when asRgb32 returned the image unchanged;
// the mask is dropped.
Picture BitmapMBS(const Picture& p)
{
    Picture out;
    out.image = pixels::asRgb32(p.image).copy();
    return out;
}

} // namespace platform
