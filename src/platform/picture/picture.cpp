/*
 * Implements Picture's drawing and conversions on RGB32 images with an optional Grayscale8 mask
 * whose coverage is 255 minus its value, and turns decoded PNG alpha into that mask form. The
 * drawing operations first bring their own picture and their source to these formats through
 * pixels::normalised, then work on raw scanlines. overlapFor clips a placed source against the
 * destination once, giving matching source and destination origins that drawPicture and
 * drawIntoMask walk row by row.
 */
#include "platform/picture/picture.h"

#include "platform/picture/picture_pixels.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Both a source and a destination rectangle clipped to their pictures, for a draw at (x, y).
struct Overlap {
    int srcX = 0, srcY = 0, dstX = 0, dstY = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// For example, a 10 x 10 source at (-3, 5) on an 8 x 8 destination gives dst (0, 5), src (3, 0),
// width 7 and height 3. No overlap returns the all-zero Overlap, whose empty() is true.
Overlap overlapFor(QSize src, QSize dst, int x, int y)
{
    Overlap o;
    const QRect placed = QRect(QPoint(x, y), src).intersected(QRect(QPoint(0, 0), dst));
    if (placed.isEmpty())
        return o;
    o.dstX = placed.x();
    o.dstY = placed.y();
    o.srcX = placed.x() - x;
    o.srcY = placed.y() - y;
    o.width = placed.width();
    o.height = placed.height();
    return o;
}

} // namespace

// The size check uses the already converted image, and a null image never keeps a mask.
Picture::Picture(QImage img, QImage msk) : image(pixels::asRgb32(std::move(img)))
{
    // A mask that does not match the picture cannot say what shows where: it is dropped.
    if (!msk.isNull() && !image.isNull() && msk.size() == image.size())
        mask = pixels::asGray8(std::move(msk));
}

// Returns a null picture for a non-positive size or when the image cannot be allocated.
Picture Picture::filled(int width, int height, QColor colour)
{
    if (width <= 0 || height <= 0)
        return {};
    Picture p;
    p.image = QImage(width, height, QImage::Format_RGB32);
    if (p.image.isNull())
        return {};
    p.image.fill(pixels::opaque(colour));
    return p;
}

void Picture::normalise()
{
    *this = pixels::normalised(*this);
}

QImage& Picture::ensureMask()
{
    // Normalising first drops a mask of the wrong size, so the returned mask always matches the
    // image. The mask starts at 0, fully showing.
    normalise();
    if (mask.isNull() && !image.isNull()) {
        mask = QImage(image.size(), QImage::Format_Grayscale8);
        mask.fill(0);
    }
    return mask;
}

void Picture::fillRect(const QRect& r, QColor colour)
{
    normalise();
    const QRect area = r.intersected(image.rect());
    if (area.isEmpty())
        return;
    const QRgb value = pixels::opaque(colour);
    // QRect's bottom() is inclusive, hence the <=. The mask is left as it was.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* row = pixels::row(image, y) + area.left();
        std::fill(row, row + area.width(), value);
    }
}

void Picture::drawPicture(const Picture& source, int x, int y)
{
    const Picture src = pixels::normalised(source);
    normalise();
    if (src.isNull() || isNull())
        return;
    // Clipping once here lets the row loop below index both images without bounds checks.
    const Overlap o = overlapFor(src.size(), size(), x, y);
    if (o.empty())
        return;
    for (int j = 0; j < o.height; ++j) {
        const QRgb* s = pixels::row(src.image, o.srcY + j) + o.srcX;
        QRgb* d = pixels::row(image, o.dstY + j) + o.dstX;
        if (!src.hasMask()) {
            std::memcpy(d, s, size_t(o.width) * sizeof(QRgb));
            continue;
        }
        const uchar* m = pixels::row8(src.mask, o.srcY + j) + o.srcX;
        for (int i = 0; i < o.width; ++i) {
            // A mask value of 0 copies the source pixel, 255 leaves the destination unchanged, and
            // 64 gives coverage 191 and a blend.
            const int coverage = 255 - m[i];
            if (coverage == 255)
                d[i] = s[i];
            else if (coverage != 0)
                d[i] = pixels::mix(s[i], d[i], coverage);
        }
    }
}

void Picture::drawPictureScaled(const Picture& src, const QRect& dest)
{
    if (src.isNull() || isNull() || dest.width() <= 0 || dest.height() <= 0)
        return;
    // A same-size destination skips scaling. Otherwise image and mask are scaled together, and
    // clipping happens after scaling.
    if (dest.size() == src.size()) {
        drawPicture(src, dest.x(), dest.y());
        return;
    }
    drawPicture(ScaleImageAndMaskMBS(src, dest.width(), dest.height(), true), dest.x(), dest.y());
}

void Picture::drawIntoMask(const Picture& source, int x, int y)
{
    const Picture src = pixels::normalised(source);
    normalise();
    if (src.isNull() || isNull())
        return;
    ensureMask();
    // No empty check is needed: a zero-height overlap runs no rows.
    const Overlap o = overlapFor(src.size(), size(), x, y);
    for (int j = 0; j < o.height; ++j) {
        const QRgb* s = pixels::row(src.image, o.srcY + j) + o.srcX;
        uchar* d = pixels::row8(mask, o.dstY + j) + o.dstX;
        if (!src.hasMask()) {
            for (int i = 0; i < o.width; ++i)
                d[i] = uchar(pixels::grey(s[i]));
            continue;
        }
        const uchar* m = pixels::row8(src.mask, o.srcY + j) + o.srcX;
        for (int i = 0; i < o.width; ++i) {
            // Coverage 0, where src is hidden, leaves the existing mask value in place, so the
            // mask only changes where src shows.
            const int coverage = 255 - m[i];
            d[i] = uchar(pixels::mixChannel(pixels::grey(s[i]), d[i], coverage));
        }
    }
}

QImage Picture::toArgb(Colours colours) const
{
    if (isNull())
        return {};
    const Picture p = pixels::normalised(*this);
    const QImage& image = p.image;
    const QImage& mask = p.mask;
    if (!p.hasMask())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* s = pixels::row(image, y);
        const uchar* m = pixels::row8(mask, y);
        QRgb* d = pixels::row(out, y);
        // Premultiplied pixels need every channel at or below alpha. For example, red 130 under
        // mask 128 (alpha 127) becomes 127.
        if (colours == Colours::LaidOnBlack) {
            // Premultiplied already; a rounding step above the coverage is clipped.
            for (int x = 0; x < out.width(); ++x) {
                const int a = 255 - m[x];
                d[x] = qRgba(std::min(qRed(s[x]), a), std::min(qGreen(s[x]), a), std::min(qBlue(s[x]), a), a);
            }
            continue;
        }
        for (int x = 0; x < out.width(); ++x) {
            const int a = 255 - m[x];
            d[x] = qPremultiply(qRgba(qRed(s[x]), qGreen(s[x]), qBlue(s[x]), a));
        }
    }
    return out;
}

// ---- PNG pictures -----------------------------------------------------------------------------------

Picture PngPicture::Pict() const
{
    if (isNull())
        return {};
    // The alpha byte is forced to 0xFF, so the colour keeps its stored value and drops
    // transparency. The source is converted only when it is not already ARGB32.
    QImage out(rgba.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const QImage src = rgba.format() == QImage::Format_ARGB32 ? rgba : rgba.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = pixels::row(out, y);
        for (int x = 0; x < out.width(); ++x)
            d[x] = s[x] | 0xFF000000u;
    }
    Picture p;
    p.image = std::move(out);
    return p;
}

namespace {
// Mask value = 255 - alpha: opaque 255 gives 0 (shows), transparent 0 gives 255 (hides), and 200
// gives 55.
QImage alphaAsMask(const QImage& rgba)
{
    const QImage src = rgba.format() == QImage::Format_ARGB32 ? rgba : rgba.convertToFormat(QImage::Format_ARGB32);
    QImage mask(src.size(), QImage::Format_Grayscale8);
    if (mask.isNull())
        return {};
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* d = pixels::row8(mask, y);
        for (int x = 0; x < src.width(); ++x)
            d[x] = uchar(255 - qAlpha(s[x]));
    }
    return mask;
}
} // namespace

Picture PngPicture::Mask() const
{
    if (isNull())
        return {};
    const QImage mask = alphaAsMask(rgba);
    if (mask.isNull())
        return {};
    Picture p;
    p.image = QImage(mask.size(), QImage::Format_RGB32);
    // The mask's grey is copied into all three channels, giving a plain picture with no mask of
    // its own.
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* s = mask.constScanLine(y);
        QRgb* d = pixels::row(p.image, y);
        for (int x = 0; x < mask.width(); ++x)
            d[x] = qRgb(s[x], s[x], s[x]);
    }
    return p;
}

Picture PngPicture::CombinePictureWithMask() const
{
    Picture p = Pict();
    // Both come from rgba, so the mask always matches the picture's size. No mask is set on a null
    // picture.
    if (!p.isNull())
        p.mask = alphaAsMask(rgba);
    return p;
}

} // namespace platform
