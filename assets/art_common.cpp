/*
 * Shared helpers for the asset drawings: a seeded generator and value noise for repeatable
 * randomness, colour and easing helpers, font loading, JPEG and PNG writers, the sunset scene, a
 * box blur and mask conversions. Rng fills ValueNoise's grid once at construction, after which
 * at() only reads it. paintScene seeds its own Rng, so each call draws the same glints. Masks keep
 * one convention: grey 0 shows and 255 hides; maskOfShape makes them and withAlpha turns picture
 * plus mask into alpha.
 */
#include "art.h"

#include <QFile>
#include <QFontDatabase>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <jpeglib.h>

namespace art {

uint64_t Rng::next()
{
    // The state only steps by a fixed increment; two xor-shift-multiply rounds then spread it so
    // neighbouring states give unrelated outputs.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform()
{
    // Keeps the top 53 bits and scales by 2^-53, so the result is a multiple of 2^-53 in [0, 1)
    // and never reaches 1.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::gauss()
{
    // Box-Muller; the second value is thrown away to keep the sequence simple.
    const double u1 = std::max(uniform(), 1e-12);
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

ValueNoise::ValueNoise(int width, int height, double cell, uint64_t seed)
    : m_cols(int(std::ceil(width / cell)) + 2), m_rows(int(std::ceil(height / cell)) + 2), m_cell(cell)
{
    // One grid value per cell corner, drawn in row order, so the same seed and size always give
    // the same noise.
    Rng rng(seed);
    m_grid.resize(size_t(m_cols) * size_t(m_rows));
    for (double& v : m_grid)
        v = rng.uniform();
}

double ValueNoise::at(double x, double y) const
{
    // Coordinates outside the picture are clamped to the grid's edge. The upper limit m_cols - 2
    // keeps ix + 1 inside the grid, which is why the constructor adds two columns: width 1400 and
    // cell 90 give ceil(15.6) + 2 = 18 columns and gx at most 16.
    const double gx = std::clamp(x / m_cell, 0.0, double(m_cols - 2));
    const double gy = std::clamp(y / m_cell, 0.0, double(m_rows - 2));
    const int ix = int(gx);
    const int iy = int(gy);
    const double fx = gx - ix;
    const double fy = gy - iy;
    // Smoothstep weights instead of linear ones, so the slope is zero at cell corners and the grid
    // does not show as creases.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    auto g = [&](int cx, int cy) { return m_grid[size_t(cy) * size_t(m_cols) + size_t(cx)]; };
    const double top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * sx;
    const double bottom = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

double smoothstep(double edge0, double edge1, double x)
{
    // The position is clamped to [0, 1] first, so values beyond either edge give exactly 0 or 1.
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Straight per-channel interpolation, alpha included; t is not clamped, so values outside [0,
    // 1] extrapolate.
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

namespace {
QString loadFamily(const char* file, const char* fallback)
{
    static const QString dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    // A negative id means the file was not loaded; then, as when it names no family, the fallback
    // family name is used.
    const int id = QFontDatabase::addApplicationFont(dir + QString::fromLatin1(file));
    const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString::fromLatin1(fallback) : families.first();
}
} // namespace

QFont sansFont(double pixelSize, bool light, bool bold)
{
    // Static, so each font file is registered only on the first call. The family favours light
    // over bold, but when both are asked for the weight set last, Bold, wins.
    static const QString regular = loadFamily("DejaVuSans.ttf", "DejaVu Sans");
    static const QString extraLight = loadFamily("DejaVuSans-ExtraLight.ttf", "DejaVu Sans");
    static const QString boldFamily = loadFamily("DejaVuSans-Bold.ttf", "DejaVu Sans");
    QFont font(light ? extraLight : bold ? boldFamily : regular);
    if (light)
        font.setWeight(QFont::ExtraLight);
    if (bold)
        font.setWeight(QFont::Bold);
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool saveJpeg(const QImage& image, const QString& path, int quality)
{
    // Written with libjpeg so colour is kept at full resolution (4:4:4): the pictures are small
    // and their edges sharp. Grey pictures too are written in colour, one layout for all.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Must follow jpeg_set_defaults, which sets its own sampling factors; a factor of 1 for every
    // component keeps colour at full resolution.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // RGB888 rows are three bytes per pixel, the layout that input_components 3 and JCS_RGB
        // promise.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // A failed close counts as a failed save, since buffered bytes may not have reached the file.
    return std::fclose(file) == 0;
}

bool savePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0); // for PNG: the strongest compression
    return writer.write(image);
}

void paintScene(QPainter& p, const QRectF& r)
{
    // Saved and restored so the clip, pen and brush set here do not leak into the caller's
    // painter.
    p.save();
    p.setClipRect(r);
    p.setPen(Qt::NoPen);
    // Sky: a warm evening gradient.
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(58, 62, 112));
    sky.setColorAt(0.30, QColor(176, 96, 128));
    sky.setColorAt(0.52, QColor(246, 160, 96));
    sky.setColorAt(0.62, QColor(252, 206, 132));
    p.fillRect(r, sky);
    // The sun, low on the horizon.
    const double horizon = r.top() + r.height() * 0.62;
    const QPointF sun(r.left() + r.width() * 0.62, horizon - r.height() * 0.05);
    QRadialGradient glow(sun, r.width() * 0.45);
    glow.setColorAt(0.0, QColor(255, 240, 200, 200));
    glow.setColorAt(1.0, QColor(255, 200, 140, 0));
    p.setBrush(glow);
    p.drawRect(r);
    p.setBrush(QColor(255, 246, 222));
    p.drawEllipse(sun, r.width() * 0.075, r.width() * 0.075);
    // Distant hills.
    QPainterPath hills;
    hills.moveTo(r.left(), horizon);
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double h = 0.06 + 0.05 * std::sin(t * 7.1 + 0.7) + 0.03 * std::sin(t * 17.3);
        // Heights under 0.03 are cut to zero, so stretches of the ridge lie flat on the horizon;
        // the rest rises at most 0.11 of the area's height.
        hills.lineTo(r.left() + t * r.width(), horizon - r.height() * std::max(0.0, h - 0.03));
    }
    hills.lineTo(r.right(), horizon);
    hills.closeSubpath();
    p.setBrush(QColor(92, 58, 86));
    p.drawPath(hills);
    // Water with the sun's reflection.
    QLinearGradient sea(QPointF(r.left(), horizon), r.bottomLeft());
    sea.setColorAt(0.0, QColor(120, 86, 110));
    sea.setColorAt(1.0, QColor(28, 34, 66));
    p.fillRect(QRectF(r.left(), horizon, r.width(), r.bottom() - horizon), sea);
    // The sun's path on the water: short glints, narrow near the horizon and wider closer by.
    Rng rng(7);
    const double below = std::max(1.0, r.bottom() - horizon);
    for (int i = 0; i < 70; ++i) {
        // The power crowds glints towards the horizon: u = 0.5 gives depth 0.379, a spread of
        // 0.083 of the width.
        const double depth = std::pow(rng.uniform(), 1.4);
        const double y = horizon + below * depth;
        const double spread = r.width() * (0.03 + 0.14 * depth);
        const double x = sun.x() + rng.gauss() * spread * 0.45;
        const double w = r.width() * (0.01 + 0.05 * depth) * rng.uniform(0.4, 1.0);
        // Nearer the horizon glints are more opaque: depth 0 gives alpha between 115 and 190,
        // depth 1 just 40.
        p.setBrush(QColor(255, 222, 170, int(40 + 150 * (1 - depth) * rng.uniform(0.5, 1.0))));
        p.drawRect(QRectF(x - w / 2, y, w, std::max(0.5, r.height() * 0.005)));
    }
    p.restore();
}

QImage blurred(const QImage& source, int radius)
{
    // Three box passes each way come close to a gaussian.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        std::vector<QRgb> buffer(static_cast<size_t>(length));
        for (int l = 0; l < lines; ++l) {
            auto px = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l))[i]
                                  : reinterpret_cast<QRgb*>(img.scanLine(i))[l];
            };
            // The line is copied first because results are written back in place while the window
            // still reads pixels ahead of them.
            for (int i = 0; i < length; ++i)
                buffer[size_t(i)] = px(i);
            int a = 0, r = 0, g = 0, b = 0;
            auto take = [&](int i, int sign) {
                const QRgb c = buffer[size_t(std::clamp(i, 0, length - 1))];
                a += sign * qAlpha(c);
                r += sign * qRed(c);
                g += sign * qGreen(c);
                b += sign * qBlue(c);
            };
            // The window sum starts over -radius..radius; indices past either end repeat the edge
            // pixel, so with radius 2 pixel 0 is counted three times.
            for (int i = -radius; i <= radius; ++i)
                take(i, 1);
            const int n = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                // Premultiplied channels average correctly with alpha; integer division truncates,
                // so each pass can only lose brightness, never gain it.
                px(i) = qRgba(r / n, g / n, b / n, a / n);
                take(i - radius, -1);
                take(i + radius + 1, 1);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return img;
}

QImage withAlpha(const Shaped& shaped)
{
    QImage out = shaped.picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = shaped.mask.constScanLine(y);
        // The mask must be Grayscale8 and at least as large as the picture: one byte per pixel,
        // inverted so black (0) gives alpha 255.
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - m[x]);
    }
    return out;
}

QImage maskOfShape(QSize size, const QPainterPath& shape)
{
    QImage mask(size, QImage::Format_Grayscale8);
    // White first, so everything outside the shape hides; antialiased edges come out as greys
    // between.
    mask.fill(255);
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(Qt::NoPen);
    m.setBrush(Qt::black);
    m.drawPath(shape);
    return mask;
}

} // namespace art
