#pragma once
// The drawing routines of the asset program. Every picture is drawn from fixed numbers and
// fixed seeds, so two runs give the same files.

#include "engine/print_geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <vector>

namespace art {

// A small deterministic generator (SplitMix64): the same numbers on every compiler and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next();
    double uniform(); // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double gauss(); // mean 0, deviation 1

private:
    uint64_t m_state;
};

// Smooth value noise in [0, 1] over a grid of cells of `cell` pixels.
class ValueNoise {
public:
    ValueNoise(int width, int height, double cell, uint64_t seed);
    double at(double x, double y) const;

private:
    int m_cols;
    int m_rows;
    double m_cell;
    std::vector<double> m_grid;
};

double smoothstep(double edge0, double edge1, double x);
QColor mix(const QColor& a, const QColor& b, double t);

// Fonts shipped with the build machine (DejaVu); the family name is the fallback.
QFont sansFont(double pixelSize, bool light = false, bool bold = false);

// Mask pictures are kept as grey (black shows, white hides) and written as colour JPEGs so any
// decoder reads them the same way.
bool saveJpeg(const QImage& image, const QString& path, int quality = 95);
bool savePng(const QImage& image, const QString& path);

// A photo-like scene (sunset over water) for the sample prints drawn on the splash and icons.
void paintScene(QPainter& p, const QRectF& area);

// The pictures.
struct Shaped {
    QImage picture; // RGB32
    QImage mask;    // Grayscale8: black shows, white hides
};
Shaped drawIcon();
QImage drawProgress(int frame); // frame -1: the idle picture; 0..7: the animation
Shaped drawSplash();
Shaped drawThumbRotation(bool high);
QImage drawNoises();
QImage drawCroixMask();
QImage drawPrintFrame(); // ARGB32, the photo window fully transparent
QImage drawVignetting(); // ARGB32, opaque

// A soft copy of a picture (box blur of the given radius, three passes).
QImage blurred(const QImage& source, int radius);
// A mask of a size: black (shows) inside the shape, anti-aliased at its edge, white elsewhere.
QImage maskOfShape(QSize size, const QPainterPath& shape);

// The icon as one picture with alpha, for the desktop's icon theme.
QImage withAlpha(const Shaped& shaped);

// Geometry the pictures share with the program: the print frame's size, and its photo window as
// the program composes prints around it.
inline constexpr int kFrameWidth = 1400;
inline constexpr int kFrameHeight = 1700;
using printGeometry::kPhotoHeight, printGeometry::kPhotoLeft, printGeometry::kPhotoTop, printGeometry::kPhotoWidth,
    printGeometry::kPhotoWindow;
inline constexpr int kProgressLeft = 143;
inline constexpr int kProgressTop = 155;
inline constexpr int kProgressWidth = 74;
inline constexpr int kProgressHeight = 62;

// Sounds: mono 16-bit samples at 44.1 kHz.
inline constexpr int kSampleRate = 44100;
std::vector<float> synthMotor();
std::vector<float> synthChime();
bool saveWav(const std::vector<float>& samples, const QString& path);

} // namespace art
