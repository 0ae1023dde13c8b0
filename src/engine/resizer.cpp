#include "engine/resizer.h"

#include "platform/desktop/desktop.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace globals {

namespace {

// int(side / ratio): a whole number that the division should give exactly must not come out as
// one less through rounding (a photo of the box's proportions must still cover the box).
int placedSide(int side, double ratio)
{
    return int(side / ratio + 1e-7);
}

void outline(platform::Picture& p, const QRect& r, QColor colour)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// The shadow mask: white around three grey steps (225, 195, 165) growing out of a black placed
// rectangle, so the photo fades into transparency at its edge.
platform::Picture shadowPicture(QSize box, const QRect& placed)
{
    platform::Picture shadow = platform::Picture::filled(box.width(), box.height(), Qt::white);
    if (shadow.isNull())
        return shadow;
    for (int i = 3; i >= 1; --i) {
        const int level = 255 - 30 * (4 - i);
        shadow.fillRect(QRect(placed.x() - i, placed.y() - i, placed.width() + 1 + 2 * i, placed.height() + 1 + 2 * i),
                        QColor(level, level, level));
    }
    shadow.fillRect(placed, Qt::black);
    return shadow;
}

void drawLabel(platform::Picture& p, const QRect& placed, const QString& text)
{
    // Text needs the font database of a GUI application; without one there is no label.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QPainter painter(&p.image);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(placed.x() + placed.width() - 29, placed.y() + placed.height() - 4), text);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(placed.x() + placed.width() - 30, placed.y() + placed.height() - 5), text);
}

} // namespace

ResizePlacement resizePlacement(QSize source, QSize box, bool fill, bool keepBox)
{
    const int w = source.width(), h = source.height();
    const int W = box.width(), H = box.height();
    ResizePlacement r;
    if (h < H && w < W) {
        r.resultSize = keepBox ? box : source;
        r.placed = QRect((r.resultSize.width() - w) / 2, (r.resultSize.height() - h) / 2, w, h);
        return r;
    }
    r.scaled = true;
    const double rw = double(w) / W;
    const double rh = double(h) / H;
    // Fit scales by the larger ratio, fill by the smaller; the side of that ratio becomes the box's.
    const bool widthDecides = fill ? !(rh < rw) : (rh < rw);
    int pw, ph;
    if (widthDecides) {
        r.scale = rw;
        pw = W;
        ph = placedSide(h, rw);
    } else {
        r.scale = rh;
        pw = placedSide(w, rh);
        ph = H;
    }
    int x = (W - pw) / 2; // integer division truncates toward zero, as int() does
    int y = (H - ph) / 2;
    if (!fill && !keepBox) {
        r.resultSize = QSize(pw, ph);
        x = y = 0;
    } else {
        r.resultSize = box;
    }
    r.placed = QRect(x, y, pw, ph);
    r.label = QString::number(qint64(std::floor(100.0 / r.scale + 1e-9))) + QStringLiteral(" %");
    return r;
}

platform::Picture globalResizePicture2(const platform::Picture& picture, int boxWidth, int boxHeight, QColor background,
                                       bool shadow, bool label, bool fill, bool keepBox, int border,
                                       QColor borderColour)
{
    if (picture.isNull()) {
        platform::desktop().messageBox(QStringLiteral("Erreur: objet image manquant"));
        return {};
    }
    if (picture.width() <= 0 || picture.height() <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return {};
    const QSize box(boxWidth, boxHeight);
    const ResizePlacement place = resizePlacement(picture.size(), box, fill, keepBox);

    if (!place.scaled) {
        platform::Picture result =
            platform::Picture::filled(place.resultSize.width(), place.resultSize.height(), background);
        if (result.isNull())
            return {};
        const QRect& at = place.placed;
        if (border != 0)
            outline(result, QRect(at.x(), at.y(), at.width() + 1, at.height() + 1), borderColour);
        result.drawPicture(picture, at.x(), at.y());
        return result;
    }

    QRect placed = place.placed;
    platform::Picture shade;
    if (shadow) {
        placed = QRect(placed.x() + 3, placed.y() + 3, placed.width() - 6, placed.height() - 6);
        shade = shadowPicture(box, placed);
    }
    // A new picture is white; the background is painted only with keepBox.
    platform::Picture result = platform::Picture::filled(place.resultSize.width(), place.resultSize.height(),
                                                         keepBox ? background : QColor(Qt::white));
    if (result.isNull())
        return {};
    if (placed.width() > 0 && placed.height() > 0)
        result.drawPictureScaled(picture, placed);
    if (border != 0)
        outline(result, QRect(QPoint(0, 0), place.resultSize), borderColour);
    if (label)
        drawLabel(result, placed, place.label);
    if (shadow && !shade.isNull())
        result.drawIntoMask(shade, 0, 0);
    return result;
}

} // namespace globals
