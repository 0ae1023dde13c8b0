#pragma once
// The pixel work of the full-size print, apart from where it is saved: paper, photo, tint, blur,
// development, vignetting, frame and stripes.

#include "engine/composition.h"
#include "platform/picture/picture.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <stdexcept>

namespace compose {

inline constexpr QRgb kPaperStripeColour = qRgb(83, 68, 29);
// The stretched stripe texture: DrawPictureMBS mode.
inline constexpr int kStripeDrawMode = 3;

// Raised when a picture the print is made of is missing (the frame, the vignetting picture, the
// photo, the stripe texture).
class NilObjectException : public std::runtime_error {
public:
    explicit NilObjectException(const char* what) : std::runtime_error(what) {}
};

struct CompositionSettings {
    bool blur = false;
    int vignettingValue = 1; // 1 strong, 0 lite
    bool noisePaper = false;
    bool noisePhoto = false;
};

// The three draws of the stripes: the texture's transform, then its shift.
struct StripeDraws {
    int k = 5;
    int dx = 0;
    int dy = 0;
};

struct PrintAssets {
    const platform::PngPicture* frame = nullptr; // its size is the print's
    const platform::PngPicture* vignetting = nullptr;
    const platform::Picture* texture = nullptr; // the stripe texture; needed with stripes only
};

// The vignetting brightness at a level: 0 at the full level when strong, -128 when lite,
// -255 at level 0.
double vignettingBrightness(double level, int steps, int vignettingValue);

// The stripe texture after the transform drawn as k (0 to 5), in its bitmap form.
platform::Picture stripeTexture(const platform::Picture& noise, int k);

// The working photo scaled to cover the frame's photo window, which is all a composition reads of
// it, in 24 bits, which hold every colour of it: a finished print keeps this for later prints.
QImage windowPhotoOf(const platform::Picture& workingPhoto);
// A window photo packed without loss (as PNG) for a print kept long, and unpacked again to the
// same pixels in the same 24-bit form; an empty result where either fails.
QByteArray packWindowPhoto(const QImage& windowPhoto);
QImage unpackWindowPhoto(const QByteArray& packed);

// Composes the print at `level`. Shows "oups" when a texture draw fails and goes on; throws
// NilObjectException when a picture it needs is missing.
platform::Picture composePrint(const PreparedPrint& print, double level, const CompositionSettings& settings,
                               const StripeDraws& draws, const PrintAssets& assets);

} // namespace compose
