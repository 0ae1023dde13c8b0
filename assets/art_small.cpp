// The small pictures: the tilt slider's two prints, the stripe texture and the red mark's shape.
#include "art.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// A print of the given height turned by `angle` degrees around the picture's centre.
Shaped tiltedPrint(int width, int height, double printHeight, double angle)
{
    const double w = printHeight * 150.0 / 182.0;
    const QRectF card(-w / 2, -printHeight / 2, w, printHeight);
    QTransform t;
    t.translate(width / 2.0, height / 2.0 - 0.5);
    t.rotate(angle);
    QPainterPath cardPath;
    cardPath.addRect(card);
    const QPainterPath shape = t.map(cardPath);

    // The mask: the card shows fully, a soft shadow below it partly.
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(255);
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(Qt::NoPen);
    m.setBrush(QColor(200, 200, 200));
    m.drawPath(shape.translated(0.8, 1.2));
    m.setBrush(Qt::black);
    m.drawPath(shape);
    m.end();

    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(60, 58, 54)); // the shadow's colour, wherever the mask lets it through
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(246, 242, 234));
    p.drawRect(card);
    const double sx = w / kFrameWidth;
    const double sy = printHeight / kFrameHeight;
    const QRectF window(card.left() + kPhotoLeft * sx, card.top() + kPhotoTop * sy, kPhotoWidth * sx,
                        kPhotoHeight * sy);
    paintScene(p, window);
    p.setPen(QPen(QColor(120, 112, 100), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(card.adjusted(0.3, 0.3, -0.3, -0.3));
    p.end();
    return {img, mask};
}

} // namespace

Shaped drawThumbRotation(bool high)
{
    return high ? tiltedPrint(56, 43, 30.5, 42) : tiltedPrint(29, 31, 25, 9);
}

QImage drawNoises()
{
    // Mostly white, with the long grey streaks and spots of chemicals spread unevenly by the
    // rollers. White leaves a print unchanged; grey lays the stripe in.
    constexpr int width = 700;
    constexpr int height = 850;
    std::vector<double> field(size_t(width) * height, 0.0);
    auto add = [&](int x, int y, double v) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            field[size_t(y) * width + size_t(x)] += v;
    };
    Rng rng(1971);
    // Streaks along the rollers' direction.
    for (int i = 0; i < 56; ++i) {
        const double x0 = rng.uniform(0, width);
        const double strength = std::pow(rng.uniform(), 2.5) * 58 + 6;
        const double halfWidth = rng.uniform(0.4, 3.2);
        const double start = rng.uniform(-200, height);
        const double length = rng.uniform(120, 900);
        const double drift = rng.uniform(-0.02, 0.02);
        for (int y = int(std::max(0.0, start)); y < std::min(double(height), start + length); ++y) {
            const double along = (y - start) / length;
            const double fade = std::sin(M_PI * along);
            const double wobble = std::sin(y * 0.031 + i) * 0.6;
            const double cx = x0 + (y - start) * drift + wobble;
            for (int x = int(cx - halfWidth - 2); x <= int(cx + halfWidth + 2); ++x) {
                const double d = std::abs(x - cx) / halfWidth;
                if (d < 1.6)
                    add(x, y, strength * fade * std::exp(-d * d * 1.5));
            }
        }
    }
    // Broad, faint bands.
    const ValueNoise bands(width * 2, height, 60, 77);
    // Spots where the reagent pooled.
    struct Spot {
        double x, y, r, s;
    };
    std::vector<Spot> spots;
    for (int i = 0; i < 14; ++i)
        spots.push_back({rng.uniform(0, width), rng.uniform(0, height), rng.uniform(1.5, 6), rng.uniform(30, 90)});

    QImage img(width, height, QImage::Format_RGB32);
    const ValueNoise grain(width, height, 1.7, 5);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double dark = field[size_t(y) * width + size_t(x)];
            dark += std::max(0.0, bands.at(x * 2.0, y * 0.25) - 0.62) * 60; // long in y
            dark += grain.at(x, y) * 6;
            for (const Spot& s : spots) {
                const double d = std::hypot(x - s.x, y - s.y) / s.r;
                if (d < 2.5)
                    dark += s.s * std::exp(-d * d);
            }
            const int v = std::clamp(int(std::lround(255 - dark)), 96, 255);
            line[x] = qRgb(v, v, v);
        }
    }
    return img;
}

QImage drawCroixMask()
{
    // Drawn at (100, 150) of the 150 x 182 card, so only its top-left 50 x 32 lands on the card:
    // the mark sits there, in the card's wide bottom border, right of centre.
    QImage img(150, 182, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(10, 15.5);
    tick.cubicTo(13, 18, 16, 22, 18.5, 25.5);
    tick.cubicTo(23, 16, 29, 9, 37, 3.5);
    p.setPen(QPen(Qt::black, 4.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.end();
    return img;
}

} // namespace art
