#include "engine/print_composer.h"

#include "engine/resizer.h"
#include "platform/desktop.h"

#include <QColor>

namespace compose {
namespace {

const QRect kPhotoWindow(kPhotoLeft, kPhotoTop, kPhotoWidth, kPhotoHeight);

// The photo covering the window, tinted and, by the setting, blurred by a 5-tap box.
platform::Picture tintedPhoto(const PreparedPrint& print, bool blur)
{
    if (print.gOriginal.isNull())
        throw NilObjectException("photo");
    platform::Picture photo = globals::globalResizePicture2(print.gOriginal, kPhotoWidth, kPhotoHeight, Qt::black,
                                                            false, false, true, true, 0, Qt::black);
    if (photo.isNull())
        throw NilObjectException("scaled photo");
    photo = platform::ChangeContrastMBS(photo, print.colorR, print.colorG, print.colorB);
    if (blur) {
        platform::Convolution box;
        box.horizontal.assign(5, 0.2);
        box.vertical.assign(5, 0.2);
        box.channels = 7;
        platform::Picture blurred;
        // A filter that fails leaves its destination as the source was.
        if (platform::convolve(photo, box, blurred) && !blurred.isNull())
            photo = std::move(blurred);
    }
    return photo;
}

// The photo emerging from the paper colour as far as the level says. The ends need no mixing:
// weights (0, 1) give the paper and (1, 0) the photo exactly.
platform::Picture developedPhoto(const PreparedPrint& print, double level, bool blur)
{
    const double t = level * (1.0 / print.steps);
    platform::Picture paper = platform::Picture::filled(kPhotoWidth, kPhotoHeight, QColor::fromRgb(kPaperColour));
    if (t <= 0.0)
        return paper;
    platform::Picture photo = tintedPhoto(print, blur);
    if (t == 1.0)
        return photo;
    return platform::BlendPicturesMBS(photo, t, paper, 1.0 - t);
}

// The inverted, darkened vignetting picture into the developed photo's mask, as if drawn whole
// at (-92, -96): only the part under the photo window matters, so only that part is worked on.
void drawVignetting(platform::Picture& developed, const platform::PngPicture& vignetting, double b)
{
    const QRect part = kPhotoWindow.intersected(QRect(0, 0, vignetting.width(), vignetting.height()));
    if (part.isEmpty())
        return;
    platform::PngPicture window;
    window.rgba = vignetting.rgba.copy(part);
    developed.drawIntoMask(platform::ChangeBrightnessLinearMBS(platform::InvertMBS(window.Pict()), b),
                           part.x() - kPhotoLeft, part.y() - kPhotoTop);
}

void drawTexture(platform::Picture& target, const platform::Picture& texture, const platform::Picture& noise,
                 const StripeDraws& draws)
{
    const QRect source(0, 0, noise.width(), noise.height());
    const QRect destination(-draws.dx, -draws.dy, target.width() + draws.dx, target.height() + draws.dy);
    if (!platform::DrawPictureMBS(target, texture, source, destination, kStripeDrawMode))
        platform::desktop().messageBox(QStringLiteral("oups"));
}

// Dark stripes on the card: the stripe colour shows where the texture, laid into the frame's
// mask, is dark.
void paperStripes(platform::Picture& print, const platform::PngPicture& frame, const platform::Picture& texture,
                  const platform::Picture& noise, const StripeDraws& draws)
{
    platform::Picture p1 = platform::BitmapMBS(frame.Mask());
    drawTexture(p1, texture, noise, draws);
    platform::Picture p2 = platform::Picture::filled(print.width(), print.height(), QColor::fromRgb(kPaperStripeColour));
    p2.drawIntoMask(p1, 0, 0);
    p1 = {};
    print.drawPicture(p2, 0, 0);
}

// Light stripes on the photo: the inverted texture, laid into the photo window, is added.
void photoStripes(platform::Picture& print, const platform::PngPicture& frame, const platform::Picture& texture,
                  const platform::Picture& noise, const StripeDraws& draws)
{
    platform::Picture p1 = platform::BitmapMBS(platform::InvertMBS(frame.Mask()));
    drawTexture(p1, texture, noise, draws);
    print = platform::BlendPicturesMBS(print, 1.0, platform::InvertMBS(p1), 1.0);
}

} // namespace

double vignettingBrightness(double level, int steps, int vignettingValue)
{
    return (level / steps - 1.0) * 255.0 - (128.0 / steps) * level * (1 - vignettingValue);
}

platform::Picture stripeTexture(const platform::Picture& noise, int k)
{
    switch (k) {
    case 0: return platform::BitmapMBS(platform::Rotate90MBS(noise));
    case 1: return platform::BitmapMBS(platform::Rotate270MBS(noise));
    case 2: return platform::BitmapMBS(platform::Rotate180MBS(noise));
    case 3: return platform::BitmapMBS(platform::HMirrorMBS(noise));
    case 4: return platform::BitmapMBS(platform::VMirrorMBS(noise));
    default: return platform::BitmapMBS(noise);
    }
}

platform::Picture composePrint(const PreparedPrint& print, double level, const CompositionSettings& settings,
                               const StripeDraws& draws, const PrintAssets& assets)
{
    if (print.steps <= 0)
        throw NilObjectException("steps");
    if (!assets.frame || assets.frame->isNull())
        throw NilObjectException("frame picture");
    if (!assets.vignetting || assets.vignetting->isNull())
        throw NilObjectException("vignetting picture");
    const platform::PngPicture& frame = *assets.frame;

    platform::Picture developed = developedPhoto(print, level, settings.blur);
    const double b = vignettingBrightness(level, print.steps, settings.vignettingValue);
    developed.ensureMask();
    drawVignetting(developed, *assets.vignetting, b);

    platform::Picture composed = platform::Picture::filled(frame.width(), frame.height());
    composed.fillRect(kPhotoWindow, Qt::black);
    composed.drawPicture(developed, kPhotoLeft, kPhotoTop);
    developed = {};
    composed.drawPicture(frame.CombinePictureWithMask(), 0, 0);

    if (settings.noisePaper || settings.noisePhoto) {
        if (!assets.texture || assets.texture->isNull())
            throw NilObjectException("stripe texture");
        const platform::Picture texture = stripeTexture(*assets.texture, draws.k);
        if (settings.noisePaper)
            paperStripes(composed, frame, texture, *assets.texture, draws);
        if (settings.noisePhoto)
            photoStripes(composed, frame, texture, *assets.texture, draws);
    }
    return composed;
}

} // namespace compose
