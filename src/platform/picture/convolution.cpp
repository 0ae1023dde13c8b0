// The separable convolution filter and the stretching draw with its combining modes.
#include "platform/picture/picture.h"

#include "platform/picture/picture_pixels.h"

#include <cmath>
#include <vector>

namespace platform {

namespace {

// Both kernels must have 1 to 20 taps, or convolve() refuses the filter.
constexpr int kMaxTaps = 20;
// A sum this close below a whole number is that number: weights such as 0.2 are not exact in
// binary, and five of them over a flat area must give the area's own value back.
constexpr double kTruncationSlack = 1e-6;

// Truncates rather than rounds: 99.9999999 plus the slack gives 100, but 99.5 gives 99. Zero and
// negative sums give 0, and sums above 255 give 255.
inline int truncClamp(double v)
{
    if (v <= 0.0)
        return 0;
    const int t = int(v + kTruncationSlack);
    return t > 255 ? 255 : t;
}

// One pass over one line of channel values: `in` holds the line with `before` repeated edge
// values in front and `after` behind; out[i] = truncClamp(sum of w[k] * in[i + k]).
void convolveLine(const std::vector<double>& in, const std::vector<double>& w, std::vector<int>& out, int n)
{
    // in must hold n + taps - 1 values, because out[i] reads in[i] through in[i + taps - 1].
    const int taps = int(w.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
            sum += w[k] * in[size_t(i + k)];
        out[size_t(i)] = truncClamp(sum);
    }
}

QImage horizontalPass(const QImage& src, const std::vector<double>& w, int channels)
{
    // Starts from a copy, so unselected channels and the alpha byte keep the source's values.
    QImage out = src.copy();
    if (out.isNull())
        return {};
    const int width = src.width();
    const int taps = int(w.size());
    // With an even tap count the extra tap falls after the pixel. For 4 taps before is 1, so x
    // reads x-1 through x+2.
    const int before = (taps - 1) / 2;
    std::vector<double> line(size_t(width + taps));
    std::vector<int> result(static_cast<size_t>(width));
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = pixels::row(src, y);
        QRgb* d = pixels::row(out, y);
        for (int c = 0; c < 3; ++c) {
            if (!(channels & (1 << c)))
                continue;
            const int shift = 16 - 8 * c; // 1 red, 2 green, 4 blue
            for (int i = 0; i < width + taps - 1; ++i) {
                // Repeats the edge pixel: with 5 taps, i = 0 reads x = -2, which clamps to 0.
                const int x = std::clamp(i - before, 0, width - 1);
                line[size_t(i)] = (s[x] >> shift) & 0xFF;
            }
            convolveLine(line, w, result, width);
            for (int x = 0; x < width; ++x)
                d[x] = (d[x] & ~(0xFFu << shift)) | (uint(result[size_t(x)]) << shift);
        }
    }
    return out;
}

QImage verticalPass(const QImage& src, const std::vector<double>& w, int channels)
{
    QImage out = src.copy();
    if (out.isNull())
        return {};
    const int width = src.width();
    const int height = src.height();
    const int taps = int(w.size());
    const int before = (taps - 1) / 2;
    std::vector<const QRgb*> rows(static_cast<size_t>(taps));
    std::vector<double> sums(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < taps; ++k)
            rows[size_t(k)] = pixels::row(src, std::clamp(y + k - before, 0, height - 1));
        // Three sums per pixel (red, green, blue), cleared for each output row.
        std::fill(sums.begin(), sums.end(), 0.0);
        // Row after row, so the memory is read in order.
        for (int k = 0; k < taps; ++k) {
            const QRgb* r = rows[size_t(k)];
            const double wk = w[size_t(k)];
            for (int x = 0; x < width; ++x) {
                const QRgb p = r[x];
                sums[size_t(x) * 3] += wk * ((p >> 16) & 0xFF);
                sums[size_t(x) * 3 + 1] += wk * ((p >> 8) & 0xFF);
                sums[size_t(x) * 3 + 2] += wk * (p & 0xFF);
            }
        }
        QRgb* d = pixels::row(out, y);
        for (int x = 0; x < width; ++x) {
            QRgb p = d[x];
            for (int c = 0; c < 3; ++c) {
                if (!(channels & (1 << c)))
                    continue;
                const int shift = 16 - 8 * c;
                // Only selected channels take the new sum. The others keep the values the
                // horizontal pass left.
                p = (p & ~(0xFFu << shift)) | (uint(truncClamp(sums[size_t(x) * 3 + size_t(c)])) << shift);
            }
            d[x] = p;
        }
    }
    return out;
}

} // namespace

bool convolve(const Picture& source, const Convolution& filter, Picture& destination)
{
    const auto usable = [](const std::vector<double>& k) { return !k.empty() && int(k.size()) <= kMaxTaps; };
    const Picture src = pixels::normalised(source);
    if (src.isNull() || !usable(filter.horizontal) || !usable(filter.vertical)) {
        // On refusal the caller gets the original source back, not the normalised copy.
        destination = source;
        return false;
    }
    // Only the low three bits count. A mask of 8 selects no channel, so the result is an
    // unfiltered copy and the call still returns true.
    const int channels = filter.channels & 7;
    QImage once = horizontalPass(src.image, filter.horizontal, channels);
    QImage twice = once.isNull() ? QImage() : verticalPass(once, filter.vertical, channels);
    if (twice.isNull()) {
        destination = source;
        return false;
    }
    destination = Picture();
    destination.image = std::move(twice);
    // The filter touches only colour, so the mask passes through unchanged.
    destination.mask = src.mask;
    return true;
}

bool DrawPictureMBS(Picture& dst, const Picture& srcPicture, const QRect& source, const QRect& destination, int mode)
{
    const Picture src = pixels::normalised(srcPicture);
    if (dst.isNull() || src.isNull() || destination.width() <= 0 || destination.height() <= 0)
        return false;
    if (mode != kDrawCopy && mode != kDrawLighten)
        return false;
    // The source rectangle is clipped to src. Whatever part remains is then stretched over the
    // whole destination.
    const QRect from = source.intersected(src.image.rect());
    if (from.isEmpty())
        return false;
    dst.normalise();

    const QRect visible = destination.intersected(dst.image.rect());
    if (visible.isEmpty())
        return true; // drawn, all of it outside the picture
    const QImage part = from == src.image.rect() ? src.image : src.image.copy(from);
    // Scales to the full destination size, not the visible part, so clipping does not change the
    // stretch.
    const QImage stretched =
        destination.size() == part.size()
            ? part
            : pixels::asRgb32(part.scaled(destination.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (stretched.isNull())
        return false;

    // Where the visible part starts inside the stretched image: a destination at x = -10 gives
    // offX 10.
    const int offX = visible.x() - destination.x();
    const int offY = visible.y() - destination.y();
    for (int y = 0; y < visible.height(); ++y) {
        const QRgb* s = pixels::row(stretched, offY + y) + offX;
        QRgb* d = pixels::row(dst.image, visible.y() + y) + visible.x();
        // Replaces the pixels outright. dst's mask is not changed by either mode.
        if (mode == kDrawCopy) {
            std::copy(s, s + visible.width(), d);
            continue;
        }
        for (int x = 0; x < visible.width(); ++x) {
            const QRgb a = s[x], b = d[x];
            // Keeps the larger value of each channel, and qRgb writes an opaque alpha byte.
            d[x] = qRgb(std::max(qRed(a), qRed(b)), std::max(qGreen(a), qGreen(b)), std::max(qBlue(a), qBlue(b)));
        }
    }
    return true;
}

} // namespace platform
