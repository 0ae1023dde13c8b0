#include "engine/print_placement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace printPlacement {
namespace {

// A main window that is not there, or not in the area, is taken to be at the area's corner.
QRect effectiveMain(QRect main, QRect area)
{
    if (!main.isValid() || !main.intersects(area))
        return QRect(area.topLeft(), QSize(0, 0));
    return main;
}

// The print window lies in the area and keeps clear of the main window, which takes the drops.
bool fits(QPoint at, QSize size, QRect main, QRect area)
{
    const QRect window(at, size);
    return area.contains(window) && !window.intersects(main.adjusted(-kGap, -kGap, kGap, kGap));
}

// A print whose card overlaps a place's card by more than a cascade step both ways takes it.
bool takes(QPoint print, QPoint place)
{
    return std::abs(print.x() - place.x()) < kCell.width() - kCascadeStep &&
           std::abs(print.y() - place.y()) < kCell.height() - kCascadeStep;
}

// How far `at` is from the nearest print, the larger of the two offsets.
int room(QPoint at, const std::vector<QRect>& open)
{
    int nearest = std::numeric_limits<int>::max();
    for (const QRect& print : open)
        nearest = std::min(nearest, std::max(std::abs(print.x() - at.x()), std::abs(print.y() - at.y())));
    return nearest;
}

} // namespace

std::vector<QPoint> placesAround(QSize size, QRect main, QRect area)
{
    main = effectiveMain(main, area);
    const int cw = kCell.width();
    const int ch = kCell.height();
    // Enough steps to cross the whole area from the main window, either way.
    const int across = (area.width() + main.width()) / cw + 2;
    const int down = (area.height() + main.height()) / ch + 2;

    // Columns from the main window's right side and towards the left from its left side, in rows
    // from its top; rows above and below it, centred on it. Where these overlap, the nearer wins.
    std::vector<QPoint> candidates;
    auto consider = [&](int x, int y) {
        if (fits(QPoint(x, y), size, main, area))
            candidates.emplace_back(x, y);
    };
    for (int r = -down; r <= down; ++r) {
        for (int c = 0; c <= across; ++c) {
            consider(main.right() + 1 + kGap + c * cw, main.top() + r * ch);
            consider(main.left() - kGap - size.width() - c * cw, main.top() + r * ch);
        }
    }
    const int middle = main.left() + (main.width() - cw) / 2;
    for (int r = 0; r <= down; ++r) {
        for (int c = -across; c <= across; ++c) {
            consider(middle + c * cw, main.top() - kGap - size.height() - r * ch);
            consider(middle + c * cw, main.bottom() + 1 + kGap + r * ch);
        }
    }

    // Nearest first: from the card's centre to the main window's centre.
    const QPoint centre = main.center();
    auto key = [&](QPoint p) {
        const qint64 dx = 2 * (p.x() - centre.x()) + cw;
        const qint64 dy = 2 * (p.y() - centre.y()) + ch;
        return std::make_tuple(dx * dx + dy * dy, p.y(), p.x());
    };
    std::sort(candidates.begin(), candidates.end(), [&](QPoint a, QPoint b) { return key(a) < key(b); });

    std::vector<QPoint> places;
    for (const QPoint candidate : candidates) {
        const QRect card(candidate, kCell);
        if (std::none_of(places.begin(), places.end(), [&](QPoint p) { return QRect(p, kCell).intersects(card); }))
            places.push_back(candidate);
    }
    return places;
}

QPoint placeFor(QSize size, QRect main, QRect area, const std::vector<QRect>& open)
{
    main = effectiveMain(main, area);
    std::vector<QPoint> places = placesAround(size, main, area);
    if (places.empty()) {
        // A screen too small for a print beside the main window: around its centre, over it.
        main = QRect(main.center(), QSize(0, 0));
        places = placesAround(size, main, area);
    }
    if (places.empty())
        return area.topLeft(); // smaller than a print

    for (const QPoint place : places) {
        if (std::none_of(open.begin(), open.end(), [&](const QRect& print) { return takes(print.topLeft(), place); }))
            return place;
    }

    // Every place is taken: the first spot no print is near, from the places themselves (a print
    // near one may have closed) outwards a step further each round, away from the main window
    // first. On a full screen, the spot with the most room.
    const QPoint centre = main.center();
    const int rounds = std::max(area.width(), area.height()) / kCascadeStep + 1;
    QPoint best = places.front();
    int bestRoom = -1;
    for (int k = 0; k <= rounds; ++k) {
        for (const QPoint place : places) {
            const int dx = place.x() + kCell.width() / 2 >= centre.x() ? 1 : -1;
            const int dy = place.y() + kCell.height() / 2 >= centre.y() ? 1 : -1;
            const QPoint directions[] = {{dx, dy},  {dx, 0},  {0, dy},  {-dx, dy},
                                         {dx, -dy}, {-dx, 0}, {0, -dy}, {-dx, -dy}};
            for (const QPoint direction : directions) {
                const QPoint at = place + direction * (k * kCascadeStep);
                if (!fits(at, size, main, area))
                    continue;
                const int space = room(at, open);
                if (space >= kCascadeStep)
                    return at;
                if (space > bestRoom) {
                    bestRoom = space;
                    best = at;
                }
                if (k == 0)
                    break; // every direction leads to the place itself
            }
        }
    }
    return best;
}

} // namespace printPlacement
