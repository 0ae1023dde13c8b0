/*
 * Gives the print's five-tap box blur in two forms: as weights for the general convolution, and as
 * an integer pass that maps each channel through a tint table first. The horizontal pass writes
 * truncated byte means into a temporary buffer, and the vertical pass reads them back with running
 * column sums.
 */
#include "engine/print_blur.h"

#include <algorithm>
#include <vector>

namespace compose {

platform::Convolution printBlurFilter()
{
    platform::Convolution box;
    box.horizontal.assign(kBlurTaps, kBlurWeight);
    box.vertical.assign(kBlurTaps, kBlurWeight);
    box.channels = 7;
    return box;
}

QImage boxBlur5(const QImage& source, const std::array<uchar, 256>& r, const std::array<uchar, 256>& g,
                const std::array<uchar, 256>& b)
{
    constexpr int half = (kBlurTaps - 1) / 2;
    const QImage src = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int width = src.width();
    const int height = src.height();
    // An empty picture gives a null image.
    if (width <= 0 || height <= 0)
        return {};

    // Across: each line's channels, tinted, with the edge values repeated, summed in a window.
    std::vector<uchar> across(size_t(width) * size_t(height) * 3);
    // Each line is padded by two repeated edge pixels on each side, so x = 0 averages pixels 0, 0,
    // 0, 1 and 2.
    std::vector<int> line(size_t(width + 2 * half) * 3);
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int i = 0; i < width + 2 * half; ++i) {
            const QRgb p = s[std::clamp(i - half, 0, width - 1)];
            line[size_t(i) * 3] = r[qRed(p)];
            line[size_t(i) * 3 + 1] = g[qGreen(p)];
            line[size_t(i) * 3 + 2] = b[qBlue(p)];
        }
        uchar* out = across.data() + size_t(y) * size_t(width) * 3;
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            // The sum is primed with four values; each x then adds the entering value, writes the
            // mean and drops the leaving one. For 10, 20, 30, 40 and 51 the sum is 151, and 151 /
            // 5 truncates to 30.
            for (int k = 0; k < kBlurTaps - 1; ++k)
                sum += line[size_t(k) * 3 + size_t(c)];
            for (int x = 0; x < width; ++x) {
                sum += line[size_t(x + kBlurTaps - 1) * 3 + size_t(c)];
                out[size_t(x) * 3 + size_t(c)] = uchar(sum / kBlurTaps);
                sum -= line[size_t(x) * 3 + size_t(c)];
            }
        }
    }

    // Down: column sums kept for the whole line, moved one row at a time.
    QImage result(width, height, QImage::Format_RGB32);
    if (result.isNull())
        return {};
    const size_t stride = size_t(width) * 3;
    auto rowAt = [&](int y) { return across.data() + size_t(std::clamp(y, 0, height - 1)) * stride; };
    std::vector<int> sums(stride, 0);
    // Rows -2 to 1 are clamped, so the priming counts row 0 twice, then row 0 again and row 1.
    for (int k = -half; k < half; ++k) {
        const uchar* row = rowAt(k);
        for (size_t i = 0; i < stride; ++i)
            sums[i] += row[i];
    }
    for (int y = 0; y < height; ++y) {
        // Row y + 2 is added before writing and row y - 2 is dropped after, which keeps the window
        // at rows y - 2 to y + 2.
        const uchar* entering = rowAt(y + half);
        for (size_t i = 0; i < stride; ++i)
            sums[i] += entering[i];
        auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(x) * 3;
            d[x] = qRgb(sums[i] / kBlurTaps, sums[i + 1] / kBlurTaps, sums[i + 2] / kBlurTaps);
        }
        const uchar* leaving = rowAt(y - half);
        for (size_t i = 0; i < stride; ++i)
            sums[i] -= leaving[i];
    }
    return result;
}

} // namespace compose
