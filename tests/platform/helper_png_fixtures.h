#pragma once
// PNG fixtures made in the tests with libpng itself: every colour type and bit depth PNG allows,
// with or without transparency and interlacing, so that the decoder meets kinds Qt cannot write.

#include <QByteArray>
#include <QRgb>

#include <vector>

namespace fixtures {

struct PngSpec {
    int width = 0;
    int height = 0;
    int colourType = 0; // a PNG_COLOR_TYPE_* value
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<QRgb> palette{};      // palette pictures: the colours (their alpha unused) ...
    std::vector<int> paletteAlphas{}; // ... and the alphas of the first of them
    std::vector<int> transparent{};   // grey or RGB pictures: the one value shown transparent
    // With the chunks a photo carries beside its pixels: sRGB with its gamma and chromaticities,
    // significant bits, background, resolution, time, and text (plain, compressed and
    // international) before and after the pixels.
    bool described = false;
};

// The channels a pixel of this colour type has: 1 for grey and palette, 2 for grey and alpha, 3
// for RGB, 4 for RGBA.
int channelsOf(int colourType);
// samples: channelsOf(colourType) values for each pixel, row by row, each within the bit depth.
QByteArray encodePng(const PngSpec& spec, const std::vector<int>& samples);

} // namespace fixtures
