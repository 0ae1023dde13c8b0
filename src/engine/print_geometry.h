#pragma once
// Where the photo lies in the print: the transparent window of the frame picture, which every
// print is composed around and which the frame picture is drawn to fit. And the paper colour of
// an undeveloped print. The engine, the composition, the asset program and the tests all use these
// names; none keeps a copy of its own.

#include <QRect>
#include <QRgb>

namespace printGeometry {

inline constexpr int kPhotoLeft = 92;
inline constexpr int kPhotoTop = 96;
inline constexpr int kPhotoWidth = 1216;
inline constexpr int kPhotoHeight = 1252;
inline constexpr QRect kPhotoWindow(kPhotoLeft, kPhotoTop, kPhotoWidth, kPhotoHeight);
inline constexpr QRgb kPaperColour = qRgb(142, 94, 29);

} // namespace printGeometry
