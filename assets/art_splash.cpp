// The splash and About picture: a dark rounded panel with the product name, and a sample print
// leaning over its left edge. Room is left where the window puts its version line (244, 148,
// 399 x 22), its donation button (259, 109, 197 x 21) and its status label (460, 109, 167 x 22).
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>

namespace art {

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 250;
const QRectF kPanel(4, 24, 692, 204);
constexpr double kPanelRadius = 20;
const QPointF kPrintCentre(124, 125);
constexpr double kPrintHeight = 206;
constexpr double kPrintAngle = -7;

QPainterPath printShape()
{
    const double w = kPrintHeight * 150.0 / 182.0;
    QPainterPath card;
    card.addRoundedRect(QRectF(-w / 2, -kPrintHeight / 2, w, kPrintHeight), 2.5, 2.5);
    QTransform t;
    t.translate(kPrintCentre.x(), kPrintCentre.y());
    t.rotate(kPrintAngle);
    return t.map(card);
}

QPainterPath panelShape()
{
    QPainterPath panel;
    panel.addRoundedRect(kPanel, kPanelRadius, kPanelRadius);
    return panel;
}

void paintPanel(QPainter& p)
{
    const QPainterPath panel = panelShape();
    QLinearGradient base(0, kPanel.top(), 0, kPanel.bottom());
    base.setColorAt(0, QColor(36, 36, 40));
    base.setColorAt(1, QColor(20, 20, 23));
    p.setPen(Qt::NoPen);
    p.setBrush(base);
    p.drawPath(panel);
    // Warm light from where the print lies.
    QRadialGradient warm(QPointF(150, 90), 420);
    warm.setColorAt(0, QColor(214, 96, 58, 34));
    warm.setColorAt(1, QColor(214, 96, 58, 0));
    p.setBrush(warm);
    p.drawPath(panel);
    // A faint aperture drawn in the lower right corner.
    p.save();
    p.setClipPath(panel);
    const QPointF c(640, 214);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1.2));
    for (double r : {58.0, 96.0})
        p.drawEllipse(c, r, r);
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 3 * i + 0.35;
        const QPointF from = c + QPointF(std::cos(a), std::sin(a)) * 58.0;
        const QPointF to = c + QPointF(std::cos(a + 1.1), std::sin(a + 1.1)) * 96.0;
        p.drawLine(from, to);
    }
    p.restore();
    // Fine grain, so large dark areas do not band.
    p.save();
    p.setClipPath(panel);
    Rng rng(4242);
    for (int i = 0; i < 9000; ++i) {
        const int v = rng.uniform() < 0.5 ? 0 : 255;
        p.fillRect(QRectF(rng.uniform(0, kWidth), rng.uniform(0, kHeight), 1, 1), QColor(v, v, v, 7));
    }
    p.restore();
    // A thin rim of light on the top edge.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(QPainterPath(panel).translated(0, 0.5));
}

void paintPrint(QPainter& p)
{
    const double h = kPrintHeight;
    const double w = h * 150.0 / 182.0;
    // A soft shadow on the panel (only inside it: outside, the window is see-through).
    QImage shadow(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter s(&shadow);
        s.setRenderHint(QPainter::Antialiasing);
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(0, 0, 0, 170));
        s.drawPath(printShape().translated(4, 7));
    }
    p.save();
    p.setClipPath(panelShape());
    p.drawImage(0, 0, blurred(shadow, 4));
    p.restore();

    p.save();
    p.translate(kPrintCentre);
    p.rotate(kPrintAngle);
    const QRectF card(-w / 2, -h / 2, w, h);
    QLinearGradient paper(card.topLeft(), card.bottomRight());
    paper.setColorAt(0, QColor(248, 245, 238));
    paper.setColorAt(1, QColor(226, 220, 208));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawRoundedRect(card, 2.5, 2.5);
    const double sx = w / kFrameWidth;
    const double sy = h / kFrameHeight;
    const QRectF window(card.left() + kPhotoLeft * sx, card.top() + kPhotoTop * sy, kPhotoWidth * sx,
                        kPhotoHeight * sy);
    paintScene(p, window);
    // The corners darken as on a real print.
    QRadialGradient vignette(window.center(), window.width() * 0.8);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 90));
    p.fillRect(window, vignette);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(window);
    p.restore();
}

void paintTexts(QPainter& p)
{
    // The name, light and wide.
    QFont title = sansFont(60, true);
    title.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(title);
    p.setPen(QColor(246, 241, 232));
    p.drawText(QPointF(242, 92), QStringLiteral("Kelvara"));
    // A short accent rule and a line saying what it is, below the version line.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 96, 58));
    p.drawRoundedRect(QRectF(246, 184, 34, 2.5), 1.2, 1.2);
    QFont tag = sansFont(10.5);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    p.setFont(tag);
    p.setPen(QColor(150, 144, 134));
    p.drawText(QPointF(246, 206), QStringLiteral("INSTANT PRINTS FROM YOUR PHOTOS"));
}

} // namespace

Shaped drawSplash()
{
    const QPainterPath shape = panelShape().united(printShape());
    const QImage mask = maskOfShape(QSize(kWidth, kHeight), shape);
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(QColor(28, 28, 31));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPanel(p);
    paintPrint(p);
    paintTexts(p);
    p.end();
    return {img, mask};
}

} // namespace art
