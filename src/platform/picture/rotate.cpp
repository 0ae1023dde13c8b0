// Turning a picture by any whole-degree angle onto a background colour.
#include "platform/picture/picture.h"

#include "platform/picture/picture_pixels.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Bilinear samples around (fx, fy) at the picture's edge, where neighbours outside the picture
// take `outside`.
struct Sampler {
    int width = 0;
    int height = 0;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

QRgb sampleColour(const QImage& img, const Sampler& s, double fx, double fy, QRgb outside)
{
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const double ax = fx - x0;
    const double ay = fy - y0;
    const QRgb c00 = s.inside(x0, y0) ? pixels::row(img, y0)[x0] : outside;
    const QRgb c10 = s.inside(x0 + 1, y0) ? pixels::row(img, y0)[x0 + 1] : outside;
    const QRgb c01 = s.inside(x0, y0 + 1) ? pixels::row(img, y0 + 1)[x0] : outside;
    const QRgb c11 = s.inside(x0 + 1, y0 + 1) ? pixels::row(img, y0 + 1)[x0 + 1] : outside;
    const double w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
    auto ch = [&](int shift) {
        const double v = ((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 + ((c01 >> shift) & 0xFF) * w01 +
                         ((c11 >> shift) & 0xFF) * w11;
        return uint(pixels::clamp255(v));
    };
    return 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

uchar sampleGrey(const QImage& img, const Sampler& s, double fx, double fy, uchar outside)
{
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const double ax = fx - x0;
    const double ay = fy - y0;
    auto at = [&](int x, int y) -> double { return s.inside(x, y) ? img.constScanLine(y)[x] : outside; };
    const double v = at(x0, y0) * (1 - ax) * (1 - ay) + at(x0 + 1, y0) * ax * (1 - ay) +
                     at(x0, y0 + 1) * (1 - ax) * ay + at(x0 + 1, y0 + 1) * ax * ay;
    return uchar(pixels::clamp255(v));
}

// Side of a bounding box, without the rounding noise of sin and cos (45 degrees of a square of
// side 2 is 2.8284..., never 2.82840000001 turned into 4).
int boxSide(double exact)
{
    return int(std::ceil(exact - 1e-7));
}

} // namespace

QSize rotatedSize(QSize size, int degrees)
{
    const int d = ((degrees % 360) + 360) % 360;
    if (d == 0 || d == 180)
        return size;
    if (d == 90 || d == 270)
        return size.transposed();
    const double a = d * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(a));
    const double s = std::abs(std::sin(a));
    return QSize(boxSide(size.width() * c + size.height() * s), boxSide(size.width() * s + size.height() * c));
}

Picture RotateMBS(const Picture& picture, int degrees, QColor background)
{
    const Picture p = pixels::normalised(picture);
    if (p.isNull())
        return {};
    const int d = ((degrees % 360) + 360) % 360;
    if (d == 0)
        return p.hasMask() ? Picture(p.image.copy(), p.mask.copy()) : Picture(p.image.copy());
    if (d == 90)
        return Rotate90MBS(p);
    if (d == 180)
        return Rotate180MBS(p);
    if (d == 270)
        return Rotate270MBS(p);

    const QSize out = rotatedSize(p.size(), d);
    Picture result;
    result.image = QImage(out, QImage::Format_RGB32);
    if (result.image.isNull())
        return {};
    if (p.hasMask()) {
        result.mask = QImage(out, QImage::Format_Grayscale8);
        if (result.mask.isNull())
            return {};
    }

    // Each result pixel centre, taken back through the turn into the source. On the screen (y
    // down) a counter-clockwise turn by a maps an offset (u, v) from the centre to
    // (u cos a + v sin a, -u sin a + v cos a); the inverse below undoes it.
    const double a = d * std::numbers::pi / 180.0;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const double scx = p.width() / 2.0;
    const double scy = p.height() / 2.0;
    const double dcx = out.width() / 2.0;
    const double dcy = out.height() / 2.0;
    const QRgb bg = pixels::opaque(background);
    const Sampler sampler{p.width(), p.height()};

    const int sw = p.width();
    const int sh = p.height();
    // Row addressing without a call per pixel.
    const uchar* imageBits = p.image.constBits();
    const qsizetype imageStride = p.image.bytesPerLine();
    const uchar* maskBits = p.hasMask() ? p.mask.constBits() : nullptr;
    const qsizetype maskStride = p.hasMask() ? p.mask.bytesPerLine() : 0;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* dst = pixels::row(result.image, y);
        uchar* dm = result.hasMask() ? pixels::row8(result.mask, y) : nullptr;
        const double v = y + 0.5 - dcy;
        // Source coordinates of the row's first pixel centre (integer values are pixel centres),
        // then one step along the row at a time.
        const double u0 = 0.5 - dcx;
        double fx = u0 * ca - v * sa + scx - 0.5;
        double fy = u0 * sa + v * ca + scy - 0.5;
        for (int x = 0; x < out.width(); ++x, fx += ca, fy += sa) {
            if (fx <= -1.0 || fy <= -1.0 || fx >= sw || fy >= sh) {
                dst[x] = bg;
                if (dm)
                    dm[x] = 255;
                continue;
            }
            // fx and fy are above -1 here, so this is their floor without a library call.
            const int x0 = int(fx + 1.0) - 1;
            const int y0 = int(fy + 1.0) - 1;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
                // Wholly inside: bilinear in fixed point with 8-bit weights.
                const int ax = int((fx - x0) * 256.0);
                const int ay = int((fy - y0) * 256.0);
                const QRgb* r0 = reinterpret_cast<const QRgb*>(imageBits + y0 * imageStride) + x0;
                const QRgb* r1 = reinterpret_cast<const QRgb*>(imageBits + (y0 + 1) * imageStride) + x0;
                const int w00 = (256 - ax) * (256 - ay), w10 = ax * (256 - ay), w01 = (256 - ax) * ay, w11 = ax * ay;
                auto ch = [&](int shift) {
                    const int c = int((r0[0] >> shift) & 0xFF) * w00 + int((r0[1] >> shift) & 0xFF) * w10 +
                                  int((r1[0] >> shift) & 0xFF) * w01 + int((r1[1] >> shift) & 0xFF) * w11;
                    return uint((c + 32768) >> 16);
                };
                dst[x] = 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
                if (dm) {
                    const uchar* m0 = maskBits + y0 * maskStride + x0;
                    const uchar* m1 = m0 + maskStride;
                    dm[x] = uchar((m0[0] * w00 + m0[1] * w10 + m1[0] * w01 + m1[1] * w11 + 32768) >> 16);
                }
                continue;
            }
            // On the edge: the missing neighbours are background (hidden in the mask).
            dst[x] = sampleColour(p.image, sampler, fx, fy, bg);
            if (dm)
                dm[x] = sampleGrey(p.mask, sampler, fx, fy, 255);
        }
    }
    return result;
}

} // namespace platform
