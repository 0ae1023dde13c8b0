// The application icon (an instant camera seen from the front) and the progress pictures that
// play in its little screen.
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace art {

namespace {

const QColor kBodyTop(246, 241, 232);
const QColor kBodyBottom(214, 205, 190);
const QColor kBodyEdge(178, 168, 150);
const QColor kGraphite(42, 43, 47);
const QColor kAccent(214, 96, 58);

QPainterPath bodyShape()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(16, 46, 224, 192), 34, 34);
    QPainterPath hump;
    hump.addRoundedRect(QRectF(150, 22, 78, 50), 14, 14);
    QPainterPath button;
    button.addRoundedRect(QRectF(38, 36, 40, 20), 7, 7);
    return body.united(hump).united(button).simplified();
}

void paintLens(QPainter& p, QPointF c, double r)
{
    p.setPen(Qt::NoPen);
    // Barrel: graphite rings with a soft top light.
    QLinearGradient barrel(c.x(), c.y() - r, c.x(), c.y() + r);
    barrel.setColorAt(0, QColor(86, 88, 94));
    barrel.setColorAt(1, QColor(24, 25, 28));
    p.setBrush(barrel);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(30, 31, 35));
    p.drawEllipse(c, r * 0.86, r * 0.86);
    QLinearGradient ring(c.x(), c.y() - r, c.x(), c.y() + r);
    ring.setColorAt(0, QColor(20, 20, 23));
    ring.setColorAt(1, QColor(70, 72, 78));
    p.setBrush(ring);
    p.drawEllipse(c, r * 0.78, r * 0.78);
    // Glass: deep blue-black with a coating tint.
    QRadialGradient glass(c + QPointF(r * 0.12, r * 0.18), r * 0.7);
    glass.setColorAt(0.0, QColor(40, 58, 92));
    glass.setColorAt(0.55, QColor(14, 20, 36));
    glass.setColorAt(1.0, QColor(4, 6, 12));
    p.setBrush(glass);
    p.drawEllipse(c, r * 0.66, r * 0.66);
    QRadialGradient coat(c + QPointF(-r * 0.2, r * 0.25), r * 0.45);
    coat.setColorAt(0.0, QColor(120, 70, 160, 90));
    coat.setColorAt(1.0, QColor(120, 70, 160, 0));
    p.setBrush(coat);
    p.drawEllipse(c, r * 0.66, r * 0.66);
    p.setBrush(QColor(6, 8, 14));
    p.drawEllipse(c, r * 0.26, r * 0.26);
    // Reflections.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(c + QPointF(-r * 0.28, -r * 0.3), r * 0.13, r * 0.09);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawEllipse(c + QPointF(r * 0.22, r * 0.3), r * 0.06, r * 0.05);
    QPen arc(QColor(255, 255, 255, 60), r * 0.05, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const double a = r * 0.52;
    p.drawArc(QRectF(c.x() - a, c.y() - a, 2 * a, 2 * a), 100 * 16, 60 * 16);
    p.setPen(Qt::NoPen);
}

void paintScreenGlass(QPainter& p, const QRectF& r)
{
    QLinearGradient glass(r.topLeft(), r.bottomLeft());
    glass.setColorAt(0, QColor(30, 33, 40));
    glass.setColorAt(1, QColor(14, 15, 19));
    p.fillRect(r, glass);
}

// A small instant print: cream card, photo window showing the scene (or undeveloped brown).
void paintSmallPrint(QPainter& p, QPointF centre, double height, double angle, double developed)
{
    const double w = height * 150.0 / 182.0;
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF card(-w / 2, -height / 2, w, height);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(card.translated(0.8, 1.2), 1.2, 1.2);
    p.setBrush(QColor(244, 239, 229));
    p.drawRoundedRect(card, 1.0, 1.0);
    const QRectF window(card.left() + w * kPhotoLeft / kFrameWidth * 1.1,
                        card.top() + height * kPhotoTop / kFrameHeight * 1.1, w * kPhotoWidth / kFrameWidth * 0.975,
                        height * kPhotoHeight / kFrameHeight * 0.975);
    p.fillRect(window, QColor::fromRgb(printGeometry::kPaperColour));
    if (developed > 0) {
        p.setOpacity(developed);
        paintScene(p, window);
        p.setOpacity(1.0);
    }
    p.restore();
}

} // namespace

QImage drawProgress(int frame)
{
    QImage img(kProgressWidth, kProgressHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kProgressWidth, kProgressHeight);
    paintScreenGlass(p, all);
    const QPointF c(kProgressWidth / 2.0, kProgressHeight / 2.0);
    constexpr int dots = 8;
    const double radius = 22.5;
    for (int i = 0; i < dots; ++i) {
        const double angle = -M_PI / 2 + 2 * M_PI * i / dots;
        const QPointF at = c + QPointF(std::cos(angle), std::sin(angle)) * radius;
        QColor colour(88, 92, 102);
        double size = 2.6;
        if (frame >= 0) {
            // The lit dot runs clockwise; the ones behind it fade out.
            const int behind = (frame - i + dots) % dots;
            const double glow = behind < 4 ? 1.0 - behind / 4.0 : 0.0;
            colour = mix(QColor(70, 74, 84), kAccent.lighter(118), glow);
            size = 2.6 + 1.4 * glow;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(at, size, size);
    }
    // In the middle a print: waiting for a photo when idle, developing while busy.
    const double developed = frame < 0 ? 1.0 : 0.35;
    paintSmallPrint(p, c, 27, frame < 0 ? -6 : 0, developed);
    // Glass sheen over everything.
    QLinearGradient sheen(0, 0, kProgressWidth, kProgressHeight);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 8));
    sheen.setColorAt(0.46, QColor(255, 255, 255, 0));
    p.fillRect(all, sheen);
    return img;
}

Shaped drawIcon()
{
    constexpr int size = 256;
    const QPainterPath body = bodyShape();

    const QImage mask = maskOfShape(QSize(size, size), body);

    // Outside the shape the picture keeps the body's edge colour, so soft mask edges blend.
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(kBodyEdge);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient shell(0, 22, 0, 238);
    shell.setColorAt(0, kBodyTop);
    shell.setColorAt(1, kBodyBottom);
    p.setBrush(shell);
    p.drawPath(body);
    // A fine line just inside the edge gives the shape its outline on light desktops.
    p.setPen(QPen(kBodyEdge, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    // The top catches the light.
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    p.drawLine(QPointF(52, 48.5), QPointF(146, 48.5));
    p.setPen(Qt::NoPen);

    // Shutter button on the top edge, in the accent colour.
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(42, 39, 32, 10), 4, 4);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRoundedRect(QRectF(45, 40, 26, 3), 1.5, 1.5);

    // Viewfinder in the hump.
    p.setBrush(kGraphite);
    p.drawRoundedRect(QRectF(164, 30, 50, 28), 8, 8);
    QLinearGradient finder(0, 34, 0, 54);
    finder.setColorAt(0, QColor(70, 86, 112));
    finder.setColorAt(1, QColor(12, 16, 26));
    p.setBrush(finder);
    p.drawRoundedRect(QRectF(170, 35, 38, 18), 5, 5);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(178, 40), 4, 2.2);

    // Flash window: frosted with fine ridges.
    const QRectF flash(164, 80, 56, 34);
    p.setBrush(kGraphite);
    p.drawRoundedRect(flash.adjusted(-3, -3, 3, 3), 7, 7);
    QLinearGradient frost(flash.topLeft(), flash.bottomLeft());
    frost.setColorAt(0, QColor(250, 250, 247));
    frost.setColorAt(1, QColor(206, 208, 210));
    p.setBrush(frost);
    p.drawRoundedRect(flash, 5, 5);
    p.setPen(QPen(QColor(150, 154, 160, 110), 1.0));
    for (double y = flash.top() + 4.5; y < flash.bottom() - 2; y += 3.5)
        p.drawLine(QPointF(flash.left() + 3, y), QPointF(flash.right() - 3, y));
    p.setPen(Qt::NoPen);

    // Lens.
    paintLens(p, QPointF(88, 118), 58);

    // Screen: a graphite bezel around the progress canvas, which the window draws on top.
    const QRectF canvas(kProgressLeft, kProgressTop, kProgressWidth, kProgressHeight);
    QLinearGradient bezel(0, canvas.top() - 7, 0, canvas.bottom() + 7);
    bezel.setColorAt(0, QColor(60, 61, 66));
    bezel.setColorAt(1, QColor(28, 29, 32));
    p.setBrush(bezel);
    p.drawRoundedRect(canvas.adjusted(-7, -7, 7, 7), 9, 9);
    p.drawImage(canvas.topLeft(), drawProgress(-1));

    // Name plate under the lens.
    p.setPen(QColor(150, 140, 124));
    QFont font = sansFont(11, false, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3.0);
    p.setFont(font);
    p.drawText(QRectF(30, 196, 104, 16), Qt::AlignCenter, QStringLiteral("KELVARA"));
    p.end();

    return {img, mask};
}

} // namespace art
