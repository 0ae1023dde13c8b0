#pragma once
// Fitting a photo into a box: the one routine that makes the print's photo and its thumbnail.

#include "platform/picture/picture.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

namespace globals {

// Where the photo goes in the result, computed from sizes alone.
struct ResizePlacement {
    bool scaled = false; // false: the photo is drawn at its own size (smaller than the box both ways)
    QSize resultSize;    // the result picture's size
    QRect placed;        // where the (scaled) photo is drawn in the result; may reach outside it
    double scale = 1.0;  // s: source size over placed size (1 when unscaled)
    QString label;       // Floor(100 / s) + " %" (scaled cases only, otherwise empty)
};

// The placement of a w x h photo in a W x H box. Sizes must be positive.
// Unscaled (h < H and w < W): the photo keeps its size, centred with keepBox (integer halves of
// the difference), at (0, 0) in a w x h result without it.
// Scaled: rw = w / W, rh = h / H. Fill (cover the box, crop the overflow): s = min(rw, rh), the
// placed side of the smaller ratio is the box's, the other is int(side / s), centred by
// int((box - placed) / 2), which is 0 or less; the result is always W x H. Fit (inside the box):
// s = max(rw, rh) and the same centring, now 0 or more; the result is W x H with keepBox, or the
// placed size with the photo at (0, 0) without it.
ResizePlacement resizePlacement(QSize source, QSize box, bool fill, bool keepBox);

// A new picture of the photo fitted into a boxWidth x boxHeight box (see resizePlacement): drawn
// on the background, with an optional one-pixel border in borderColour (any border other than 0),
// the percentage label in white with a black shadow at its lower right corner (label), and a mask
// whose soft three-step edge fades around the photo (shadow). The source is only read.
// A null source shows "Erreur: objet image manquant" and gives a null picture; a picture of zero
// width or height is a null picture too (an image cannot have one side of 0 pixels), so it is
// answered the same way instead of dividing by zero. A box of zero size or a result that cannot be
// made gives a null picture without a message.
platform::Picture globalResizePicture2(const platform::Picture& picture, int boxWidth, int boxHeight, QColor background,
                                       bool shadow, bool label, bool fill, bool keepBox, int border,
                                       QColor borderColour);

} // namespace globals
