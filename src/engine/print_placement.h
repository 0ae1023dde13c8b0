#pragma once
// Where a new print window lands: in a free place around the main window on the main window's
// screen, worked out from the print windows open now, so a closed print's place is taken again.
// When every place is taken, prints cascade from those places with an offset that always leaves
// the print underneath showing. Pure geometry: no windows, no screens.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace printPlacement {

// Between the main window and the nearest print windows.
inline constexpr int kGap = 8;
// What one print's card takes of its window (a 150 x 182 card, tilted by up to about 20 degrees);
// the window's see-through rest may reach over a neighbour.
inline constexpr QSize kCell{175, 215};
// How far a cascaded print sits from the print under it, across and down.
inline constexpr int kCascadeStep = 28;

// The places for a print window of `size`, nearest to the main window first: inside `area`, clear
// of the main window, their cards never overlapping. An invalid `main` stands for a main window
// at the area's top left corner.
std::vector<QPoint> placesAround(QSize size, QRect main, QRect area);

// The top left corner for a new print window of `size`. `open` are the frames of the print
// windows shown now; `main` is the main window's frame and `area` the available area of its screen.
QPoint placeFor(QSize size, QRect main, QRect area, const std::vector<QRect>& open);

} // namespace printPlacement
