#pragma once
// The picture decoders' check, shared by their fuzz target (bench/fuzz/picture_fuzz.cpp) and the
// test that replays every input that ever failed it (test_jpeg_codec). One input is one photo: its
// first byte b picks how it is decoded, the rest is the file.
//   b % 4 == 0   JPEG, damage refused (as a photo is decoded for a print)
//   b % 4 == 1   JPEG, libjpeg's repair of damage accepted
//   b % 4 == 2   JPEG with a minimum size, so that libjpeg scales in the DCT domain: the size is
//                kMinimumSizes[(b / 4) % 4], damage accepted when b / 16 is odd
//   b % 4 == 3   PNG
// Beyond ending without a crash, a decoding must keep the decoders' promises: a picture that is not
// null has a size within kMaxDecodedPixels and the format of its kind; the file read in chunks and
// the same bytes in memory decode alike, which also catches pixels a decoder never wrote wherever
// the memory under them differs between the two runs; a JPEG given a minimum size comes out at
// the scale picture.h describes; a PNG's colour picture, mask picture and masked picture agree.
// Only one decoded picture is held at a time (with the digests of the others), since a small file
// may rightly decode to the largest picture allowed, 480 MB.

#include "platform/picture/picture.h"

#include <QFile>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <vector>

namespace picturedecoding {

// The program's own (the print's photo window, both ways round), then sizes the small seed
// pictures scale for: to 1/8, and to 1/4, 3/8 or 1/2 depending on the picture and on which side
// decides.
inline const std::array<QSize, 4> kMinimumSizes = {QSize(1252, 1252), QSize(1, 1), QSize(12, 8), QSize(8, 12)};

// A picture's size and one hash per row of its pixels, padding aside: enough to tell two decodings
// apart, and where, without holding both.
struct Digest {
    bool null = true;
    QSize size;
    std::vector<size_t> rows;
};

inline Digest digest(const QImage& image)
{
    Digest d{image.isNull(), image.size(), {}};
    const size_t bytes = size_t(image.width()) * size_t(image.depth() / 8);
    d.rows.reserve(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        d.rows.push_back(qHashBits(image.constScanLine(y), bytes));
    return d;
}

// The grey of every pixel of a grey picture as one byte, row by row, to set beside a mask; null
// when a pixel is not grey.
inline Digest redDigest(const QImage& image)
{
    Digest d{image.isNull(), image.size(), {}};
    std::vector<uchar> line(size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(p[x]) != qGreen(p[x]) || qRed(p[x]) != qBlue(p[x]))
                return {};
            line[size_t(x)] = uchar(qRed(p[x]));
        }
        d.rows.push_back(qHashBits(line.data(), line.size()));
    }
    return d;
}

// Empty when both digests are of the same picture, else how they differ.
inline QString difference(const Digest& a, const Digest& b, const char* what)
{
    if (a.null != b.null)
        return QStringLiteral("%1: one is null, the other not").arg(QLatin1String(what));
    if (a.size != b.size)
        return QStringLiteral("%1: %2 x %3 against %4 x %5")
            .arg(QLatin1String(what))
            .arg(a.size.width())
            .arg(a.size.height())
            .arg(b.size.width())
            .arg(b.size.height());
    for (size_t y = 0; y < a.rows.size(); ++y) {
        if (a.rows[y] != b.rows[y])
            return QStringLiteral("%1: row %2 differs").arg(QLatin1String(what)).arg(y);
    }
    return {};
}

// Empty when the image is null or sound: a size within the limit, the format its kind promises.
inline QString unsound(const QImage& image, QImage::Format format, const char* what)
{
    if (image.isNull())
        return {};
    const qint64 pixels = qint64(image.width()) * image.height();
    if (image.width() <= 0 || image.height() <= 0 || pixels > platform::kMaxDecodedPixels)
        return QStringLiteral("%1: %2 x %3 pixels").arg(QLatin1String(what)).arg(image.width()).arg(image.height());
    if (image.format() != format)
        return QStringLiteral("%1: format %2").arg(QLatin1String(what)).arg(int(image.format()));
    return {};
}

inline QString unsound(const platform::Picture& p, const char* what)
{
    QString fault = unsound(p.image, QImage::Format_RGB32, what);
    if (fault.isEmpty() && p.hasMask()) {
        if (p.isNull() || p.mask.size() != p.size())
            return QStringLiteral("%1: a mask of another size").arg(QLatin1String(what));
        fault = unsound(p.mask, QImage::Format_Grayscale8, what);
    }
    return fault;
}

// Where libjpeg's scale of m/8 takes a size: each side rounded up.
inline QSize scaled(QSize full, int eighths)
{
    return {(full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8};
}

// The size a picture of `full` size comes out at when asked for at least `minimum`.
inline QSize expectedSize(QSize full, QSize minimum)
{
    for (const int eighths : {1, 2, 3, 4}) {
        const QSize s = scaled(full, eighths);
        if (s.width() >= minimum.width() && s.height() >= minimum.height())
            return s;
    }
    return full;
}

// Any error first, then the digest of what decoded (when no error).
template <typename Decode> QString decodeJpeg(Decode&& decode, const char* what, Digest& out)
{
    const platform::Picture p = decode();
    const QString fault = unsound(p, what);
    if (fault.isEmpty())
        out = digest(p.image);
    return fault;
}

inline QString jpegFault(const QByteArray& file, const QString& path, const platform::JpegDecodeOptions& options)
{
    Digest fromFile, fromBytes;
    QString fault = decodeJpeg([&] { return platform::openAsJpeg(path, options); }, "JPEG file", fromFile);
    if (fault.isEmpty())
        fault = decodeJpeg([&] { return platform::jpegFromBytes(file, options); }, "JPEG bytes", fromBytes);
    if (fault.isEmpty())
        fault = difference(fromFile, fromBytes, "JPEG file and bytes");
    if (!fault.isEmpty() || !options.minimumSize.isValid() || fromFile.null)
        return fault;

    platform::JpegDecodeOptions fullSize = options;
    fullSize.minimumSize = QSize();
    Digest full;
    fault = decodeJpeg([&] { return platform::jpegFromBytes(file, fullSize); }, "JPEG at full size", full);
    if (!fault.isEmpty() || full.null)
        return fault;
    const QSize expected = expectedSize(full.size, options.minimumSize);
    if (fromFile.size != expected)
        return QStringLiteral("JPEG of %1 x %2 asked for at least %3 x %4: %5 x %6, not %7 x %8")
            .arg(full.size.width())
            .arg(full.size.height())
            .arg(options.minimumSize.width())
            .arg(options.minimumSize.height())
            .arg(fromFile.size.width())
            .arg(fromFile.size.height())
            .arg(expected.width())
            .arg(expected.height());
    return {};
}

inline QString pngFault(const QByteArray& file, const QString& path)
{
    Digest fromBytes;
    {
        const platform::PngPicture png = platform::pngFromBytes(file);
        if (QString fault = unsound(png.rgba, QImage::Format_ARGB32, "PNG bytes"); !fault.isEmpty())
            return fault;
        fromBytes = digest(png.rgba);
    }
    const platform::PngPicture png = platform::openAsPng(path);
    if (QString fault = unsound(png.rgba, QImage::Format_ARGB32, "PNG file"); !fault.isEmpty())
        return fault;
    if (QString fault = difference(digest(png.rgba), fromBytes, "PNG file and bytes"); !fault.isEmpty())
        return fault;
    if (png.isNull())
        return {};

    // The three pictures made of it, one at a time: each of the PNG's size, the masked picture
    // made of the other two.
    Digest colours, greys;
    {
        const platform::Picture pict = png.Pict();
        if (QString fault = unsound(pict, "Pict"); !fault.isEmpty())
            return fault;
        if (pict.hasMask())
            return QStringLiteral("Pict has a mask");
        colours = digest(pict.image);
    }
    {
        const platform::Picture mask = png.Mask();
        if (QString fault = unsound(mask, "Mask"); !fault.isEmpty())
            return fault;
        greys = redDigest(mask.image);
        if (greys.null)
            return QStringLiteral("Mask is not grey");
    }
    const platform::Picture both = png.CombinePictureWithMask();
    if (QString fault = unsound(both, "CombinePictureWithMask"); !fault.isEmpty())
        return fault;
    const QSize size(png.width(), png.height());
    if (colours.size != size || greys.size != size || both.size() != size || both.mask.size() != size)
        return QStringLiteral("the pictures made of a PNG differ in size");
    if (QString fault = difference(digest(both.image), colours, "CombinePictureWithMask and Pict"); !fault.isEmpty())
        return fault;
    return difference(digest(both.mask), greys, "CombinePictureWithMask's mask and Mask");
}

// Empty when the input's decoding keeps every promise, else what broke. The file is written into
// `folder` (which must exist) for the decoders that open files.
inline QString fault(const QByteArray& input, const QString& folder)
{
    if (input.isEmpty())
        return {};
    const auto b = uchar(input[0]);
    const QByteArray file = input.mid(1);
    const QString path = folder + QStringLiteral("/photo");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            return QStringLiteral("cannot write %1").arg(path);
    }
    platform::JpegDecodeOptions options;
    switch (b % 4) {
    case 0:
        return jpegFault(file, path, options);
    case 1:
        options.allowDamaged = true;
        return jpegFault(file, path, options);
    case 2:
        options.minimumSize = kMinimumSizes[(b / 4) % 4];
        options.allowDamaged = (b / 16) % 2 == 1;
        return jpegFault(file, path, options);
    default:
        return pngFault(file, path);
    }
}

} // namespace picturedecoding
