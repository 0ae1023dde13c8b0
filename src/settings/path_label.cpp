#include "settings/path_label.h"

#include <QPainter>
#include <QTextLayout>

namespace {

const QChar kEllipsis(0x2026);

// Lays `text` out in lines of `width`, breaking between words or, in a word too long for a line,
// anywhere. Returns the height of the lines.
qreal layOut(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

bool fits(const QString& text, const QFont& font, const QSizeF& box)
{
    QTextLayout layout(text, font);
    return layOut(layout, box.width()) <= box.height();
}

// The text with all but `kept` of its characters taken out of the middle, half of the kept ones
// from each end; a character made of two UTF-16 units is never split.
QString keepEnds(const QString& text, qsizetype kept)
{
    qsizetype head = kept - kept / 2;
    qsizetype tail = kept / 2;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + kEllipsis + text.right(tail);
}

} // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

PathLabel::PathLabel(const QString& text, QWidget* parent) : PathLabel(parent)
{
    setText(text);
}

QString PathLabel::shownText() const
{
    const QString full = text();
    const QSizeF box = contentsRect().size();
    if (fits(full, font(), box))
        return full;
    // The most characters that still fit around the ellipsis.
    qsizetype low = 0;
    qsizetype high = full.size() - 1;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(keepEnds(full, mid), font(), box))
            low = mid;
        else
            high = mid - 1;
    }
    return keepEnds(full, low);
}

void PathLabel::paintEvent(QPaintEvent*)
{
    QTextLayout layout(shownText(), font());
    layOut(layout, contentsRect().width());
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    layout.draw(&p, contentsRect().topLeft());
}
