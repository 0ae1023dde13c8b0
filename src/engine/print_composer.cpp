#include "engine/print_composer.h"

#include "engine/print_blur.h"
#include "engine/print_geometry.h"
#include "engine/resizer.h"
#include "platform/desktop/desktop.h"
#include "platform/picture/picture_pixels.h"

#include <QBuffer>
#include <QColor>

#include <array>
#include <cstdint>
#include <optional>

// The print is the result of a chain of whole-picture operations: paper and photo blended, the
// inverted and darkened vignetting drawn into the blend's mask, the blend drawn on black, the
// frame drawn over it, then the stripes. Run literally, that chain allocates and walks a dozen
// pictures of the print's size. Here every per-channel step is taken from the picture operations
// themselves, applied once to a 256-value ramp, and the chain runs as one pass over the print
// through those tables. The results are the operations' own, pixel for pixel.

namespace compose {
namespace {

using platform::pixels::Lut;
using printGeometry::kPaperColour, printGeometry::kPhotoHeight, printGeometry::kPhotoLeft, printGeometry::kPhotoTop,
    printGeometry::kPhotoWidth;

struct ChannelLuts {
    Lut r, g, b;
};

// A 256 x 1 picture whose pixel i is grey i, or the colour c in every pixel.
platform::Picture ramp()
{
    QImage img(256, 1, QImage::Format_RGB32);
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(0));
    for (int i = 0; i < 256; ++i)
        line[i] = qRgb(i, i, i);
    return platform::Picture(img);
}

platform::Picture flat(QRgb c)
{
    return platform::Picture::filled(256, 1, QColor::fromRgb(c));
}

ChannelLuts lutsOf(const platform::Picture& mapped)
{
    ChannelLuts l;
    const auto* line = reinterpret_cast<const QRgb*>(mapped.image.constScanLine(0));
    for (int i = 0; i < 256; ++i) {
        l.r[i] = uchar(qRed(line[i]));
        l.g[i] = uchar(qGreen(line[i]));
        l.b[i] = uchar(qBlue(line[i]));
    }
    return l;
}

// The photo covering the window at the print's own size, with the tint already applied when it
// has to come before the blur (otherwise the tint joins the blend's tables).
struct WindowPhoto {
    QImage image;            // RGB32, kPhotoWidth x kPhotoHeight; null at level 0 (paper only)
    ChannelLuts toDeveloped; // photo value -> developed value (tint when not applied, then blend)
};

platform::Picture coveringWindow(const platform::Picture& workingPhoto)
{
    return globals::globalResizePicture2(workingPhoto, kPhotoWidth, kPhotoHeight, Qt::black, false, false, true, true,
                                         0, Qt::black);
}

WindowPhoto windowPhoto(const PreparedPrint& print, double level, bool blur)
{
    WindowPhoto out;
    const double t = level * (1.0 / print.steps);
    if (t == 0.0)
        return out; // the blend is the paper alone
    if (print.windowPhoto.isNull() && print.gOriginal.isNull())
        throw NilObjectException("photo");
    platform::Picture photo =
        print.windowPhoto.isNull() ? coveringWindow(print.gOriginal) : platform::Picture(print.windowPhoto);
    if (photo.isNull())
        throw NilObjectException("scaled photo");

    platform::Picture tone = platform::ChangeContrastMBS(ramp(), print.colorR, print.colorG, print.colorB);
    if (blur) {
        // The tint comes before the blur: it is applied on the way into the first pass.
        const ChannelLuts tint = lutsOf(tone);
        photo = platform::Picture(boxBlur5(photo.image, tint.r, tint.g, tint.b));
        if (photo.isNull())
            throw std::bad_alloc();
        tone = ramp();
    }
    tone = platform::BlendPicturesMBS(tone, t, flat(kPaperColour), 1.0 - t);
    out.toDeveloped = lutsOf(tone);
    out.image = platform::pixels::asRgb32(photo.image);
    return out;
}

// The vignetting picture's colour -> the grey it leaves in the developed photo's mask: inverted,
// then shifted by the brightness b.
ChannelLuts vignettingLuts(double b)
{
    return lutsOf(platform::ChangeBrightnessLinearMBS(platform::InvertMBS(ramp()), b));
}

// The stripe texture stretched over the print and shifted by (dx, dy). Drawn lightening into
// black, the canvas is the stretched texture itself; lightening it into the frame's mask (or its
// inverse) afterwards is the same as drawing it there. A failed draw leaves the canvas black, as
// a failed draw leaves the mask unchanged.
QImage stretchedTexture(QSize printSize, const platform::Picture& texture, const platform::Picture& noise,
                        const StripeDraws& draws, int drawsExpected)
{
    platform::Picture canvas = platform::Picture::filled(printSize.width(), printSize.height(), Qt::black);
    const QRect source(0, 0, noise.width(), noise.height());
    const QRect destination(-draws.dx, -draws.dy, printSize.width() + draws.dx, printSize.height() + draws.dy);
    if (!platform::DrawPictureMBS(canvas, texture, source, destination, kStripeDrawMode)) {
        for (int i = 0; i < drawsExpected; ++i)
            platform::desktop().messageBox(QStringLiteral("oups"));
    }
    return canvas.image;
}

// The PNG picture's pixels with their plain colour and alpha: RGB32 (alpha 255 throughout) and
// ARGB32 serve as they are, anything else is converted.
QImage colourAndAlpha(const QImage& rgba)
{
    if (rgba.format() == QImage::Format_ARGB32 || rgba.format() == QImage::Format_RGB32)
        return rgba;
    return rgba.convertToFormat(QImage::Format_ARGB32);
}

inline QRgb maxChannels(QRgb texture, int level)
{
    return qRgb(std::max(qRed(texture), level), std::max(qGreen(texture), level), std::max(qBlue(texture), level));
}

} // namespace

QImage windowPhotoOf(const platform::Picture& workingPhoto)
{
    // A picture's pixels are 32-bit and opaque: the fourth byte carries nothing.
    return coveringWindow(workingPhoto).image.convertToFormat(QImage::Format_RGB888);
}

QByteArray packWindowPhoto(const QImage& windowPhoto)
{
    // Quality 50 is a middle zlib level: on camera photos about half the size in a fifth of a
    // second, where the highest level saves little more in over twice the time.
    QByteArray packed;
    QBuffer buffer(&packed);
    if (windowPhoto.isNull() || !buffer.open(QIODevice::WriteOnly) || !windowPhoto.save(&buffer, "PNG", 50))
        return {};
    buffer.close();
    packed.squeeze(); // it grew as written: kept long, it keeps only its bytes
    return packed;
}

QImage unpackWindowPhoto(const QByteArray& packed)
{
    QImage photo;
    if (!photo.loadFromData(packed, "PNG"))
        return {};
    return photo.convertToFormat(QImage::Format_RGB888);
}

double vignettingBrightness(double level, int steps, int vignettingValue)
{
    // In 64 bits: the setting comes from the preference file unchecked, and 1 - value leaves the
    // int range at its lowest. Every value that fits converts to the same double as before.
    return (level / steps - 1.0) * 255.0 - (128.0 / steps) * level * (std::int64_t{1} - vignettingValue);
}

platform::Picture stripeTexture(const platform::Picture& noise, int k)
{
    switch (k) {
    case 0:
        return platform::BitmapMBS(platform::Rotate90MBS(noise));
    case 1:
        return platform::BitmapMBS(platform::Rotate270MBS(noise));
    case 2:
        return platform::BitmapMBS(platform::Rotate180MBS(noise));
    case 3:
        return platform::BitmapMBS(platform::HMirrorMBS(noise));
    case 4:
        return platform::BitmapMBS(platform::VMirrorMBS(noise));
    default:
        return platform::BitmapMBS(noise);
    }
}

platform::Picture composePrint(const PreparedPrint& print, double level, const CompositionSettings& settings,
                               const StripeDraws& draws, const PrintAssets& assets)
{
    namespace px = platform::pixels;
    if (print.steps <= 0)
        throw NilObjectException("steps");
    if (!assets.frame || assets.frame->isNull())
        throw NilObjectException("frame picture");
    if (!assets.vignetting || assets.vignetting->isNull())
        throw NilObjectException("vignetting picture");
    const bool stripes = settings.noisePaper || settings.noisePhoto;
    if (stripes && (!assets.texture || assets.texture->isNull()))
        throw NilObjectException("stripe texture");

    const QImage frame = colourAndAlpha(assets.frame->rgba);
    const QImage vignetting = colourAndAlpha(assets.vignetting->rgba);
    const int width = frame.width();
    const int height = frame.height();

    const WindowPhoto photo = windowPhoto(print, level, settings.blur);
    const ChannelLuts vig = vignettingLuts(vignettingBrightness(level, print.steps, settings.vignettingValue));
    const QRgb paper = kPaperColour | 0xFF000000u;
    const QRgb stripeColour = kPaperStripeColour | 0xFF000000u;

    QImage texture;
    if (stripes) {
        texture = stretchedTexture(frame.size(), stripeTexture(*assets.texture, draws.k), *assets.texture, draws,
                                   int(settings.noisePaper) + int(settings.noisePhoto));
    }

    // A grey vignetting pixel (the usual case) leaves its own level in the mask.
    std::array<uchar, 256> greyCoverage{};
    for (int i = 0; i < 256; ++i)
        greyCoverage[size_t(i)] = uchar(255 - px::grey(qRgb(vig.r[size_t(i)], vig.g[size_t(i)], vig.b[size_t(i)])));

    QImage out(frame.size(), QImage::Format_RGB32);
    if (out.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < height; ++y) {
        const QRgb* f = px::row(frame, y);
        const QRgb* v = y < vignetting.height() ? px::row(vignetting, y) : nullptr;
        const int vigWidth = v ? vignetting.width() : 0;
        const QRgb* tex = stripes ? px::row(texture, y) : nullptr;
        const bool windowRow = y >= kPhotoTop && y < kPhotoTop + kPhotoHeight;
        const QRgb* p = windowRow && !photo.image.isNull() ? px::row(photo.image, y - kPhotoTop) : nullptr;
        QRgb* d = px::row(out, y);
        for (int x = 0; x < width; ++x) {
            const QRgb fc = f[x] | 0xFF000000u;
            const int alpha = qAlpha(f[x]);
            QRgb c = fc;
            if (alpha != 255) {
                // Under the frame: white stock, or in the window the developed photo drawn on
                // black through the vignetting mask.
                QRgb under = 0xFFFFFFFFu;
                if (windowRow && x >= kPhotoLeft && x < kPhotoLeft + kPhotoWidth) {
                    QRgb developed = paper;
                    if (p) {
                        const QRgb s = p[x - kPhotoLeft];
                        developed = qRgb(photo.toDeveloped.r[qRed(s)], photo.toDeveloped.g[qGreen(s)],
                                         photo.toDeveloped.b[qBlue(s)]);
                    }
                    int coverage = 255;
                    if (x < vigWidth) {
                        const QRgb vc = v[x];
                        const int r = qRed(vc);
                        coverage = (r == qGreen(vc) && r == qBlue(vc))
                                       ? greyCoverage[size_t(r)]
                                       : 255 - px::grey(qRgb(vig.r[size_t(r)], vig.g[qGreen(vc)], vig.b[qBlue(vc)]));
                    }
                    under = coverage == 255 ? developed
                            : coverage == 0 ? 0xFF000000u
                                            : px::mix(developed, 0xFF000000u, coverage);
                }
                c = alpha == 0 ? under : px::mix(fc, under, alpha);
            }
            if (tex) {
                const QRgb t = tex[x];
                // Paper stripes: the stripe colour through the texture lightened into the frame's
                // mask (255 - alpha); nothing shows where the mask is white.
                if (settings.noisePaper && alpha != 0) {
                    const int cover = 255 - px::grey(alpha == 255 ? t : maxChannels(t, 255 - alpha));
                    if (cover == 255)
                        c = stripeColour;
                    else if (cover != 0)
                        c = px::mix(stripeColour, c, cover);
                }
                // Photo stripes: the texture lightened into the inverse mask (alpha), inverted,
                // added; nothing is added where the inverse mask is white.
                if (settings.noisePhoto && alpha != 255) {
                    const QRgb m = alpha == 0 ? t : maxChannels(t, alpha);
                    c = qRgb(std::min(255, qRed(c) + 255 - qRed(m)), std::min(255, qGreen(c) + 255 - qGreen(m)),
                             std::min(255, qBlue(c) + 255 - qBlue(m)));
                }
            }
            d[x] = c;
        }
    }
    return platform::Picture(std::move(out));
}

} // namespace compose
