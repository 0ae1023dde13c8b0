#pragma once
// The print's blur: the separable convolution with five taps of 0.2 across and then down, over
// the red, green and blue channels, each pass truncating and clamping, edge pixels repeated.
// With equal weights of 1/5 every pass is an exact integer mean rounded down, so it is computed
// in integers in two sliding passes; the result is the convolution's, pixel for pixel.

#include "platform/picture/picture.h"

#include <QImage>

#include <array>

namespace compose {

inline constexpr int kBlurTaps = 5;
inline constexpr double kBlurWeight = 0.2;

// The weights as the convolution takes them.
platform::Convolution printBlurFilter();

// Blurs an RGB32 picture, mapping each channel through `before` first (the tint).
QImage boxBlur5(const QImage& source, const std::array<uchar, 256>& r, const std::array<uchar, 256>& g,
                const std::array<uchar, 256>& b);

} // namespace compose
