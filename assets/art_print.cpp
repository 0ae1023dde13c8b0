// The two pictures of the data package: the print frame (an instant-film card with a see-through
// photo window) and the vignetting picture laid over the photo.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace art {

QImage drawPrintFrame()
{
    QImage img(kFrameWidth, kFrameHeight, QImage::Format_ARGB32);
    const ValueNoise mottle(kFrameWidth, kFrameHeight, 90, 11);  // cloudy unevenness of the card
    const ValueNoise fibres(kFrameWidth, kFrameHeight, 3.0, 12); // paper tooth
    Rng rng(2024);
    const double base[3] = {243, 239, 230}; // warm off-white
    for (int y = 0; y < kFrameHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kFrameWidth; ++x) {
            if (kPhotoWindow.contains(x, y)) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            double shade = (mottle.at(x, y) - 0.5) * 5.0 + (fibres.at(x, y) - 0.5) * 5.0 + rng.gauss() * 1.1;
            // The outer edge is cut and slightly darker.
            const int edge = std::min({x, y, kFrameWidth - 1 - x, kFrameHeight - 1 - y});
            if (edge < 6)
                shade -= (6 - edge) * 1.6;
            // The window's rim is embossed: shadow on its top and left, light on its bottom
            // and right, as where the film's mask folds over the picture.
            const int dl = kPhotoLeft - 1 - x, dr = x - (kPhotoLeft + kPhotoWidth);
            const int dt = kPhotoTop - 1 - y, db = y - (kPhotoTop + kPhotoHeight);
            const bool besideRows = y >= kPhotoTop - 6 && y < kPhotoTop + kPhotoHeight + 6;
            const bool besideCols = x >= kPhotoLeft - 6 && x < kPhotoLeft + kPhotoWidth + 6;
            if (besideRows && dl >= 0 && dl < 6)
                shade -= (6 - dl) * 2.2;
            if (besideCols && dt >= 0 && dt < 6)
                shade -= (6 - dt) * 2.4;
            if (besideRows && dr >= 0 && dr < 5)
                shade += (5 - dr) * 0.9;
            if (besideCols && db >= 0 && db < 5)
                shade += (5 - db) * 0.9;
            // The wide bottom border, where the reagent pod sits, is a touch warmer.
            const double warm = y > kPhotoTop + kPhotoHeight ? 1.5 : 0.0;
            const int r = std::clamp(int(std::lround(base[0] + shade + warm)), 0, 255);
            const int g = std::clamp(int(std::lround(base[1] + shade)), 0, 255);
            const int b = std::clamp(int(std::lround(base[2] + shade - warm * 1.5)), 0, 255);
            line[x] = qRgba(r, g, b, 255);
        }
    }
    return img;
}

QImage drawVignetting()
{
    // White in the middle of the photo window, grey towards its corners. Its inverse lets the
    // photo through fully in the middle and less at the corners. At the full level "strong" shows
    // the photo at the grey's own strength and "lite" at it brightened by 128, so only greys well
    // below 128 show with lite: the corners' 94 keep 37 % of the photo with strong, 87 % with lite.
    QImage img(kFrameWidth, kFrameHeight, QImage::Format_ARGB32);
    const double cx = kPhotoLeft + kPhotoWidth / 2.0;
    const double cy = kPhotoTop + kPhotoHeight / 2.0;
    constexpr double cornerGrey = 94;
    for (int y = 0; y < kFrameHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kFrameWidth; ++x) {
            const double u = (x + 0.5 - cx) / (kPhotoWidth / 2.0);
            const double v = (y + 0.5 - cy) / (kPhotoHeight / 2.0);
            const double r = std::sqrt(u * u + v * v) / std::sqrt(2.0); // 1 at the window's corners
            const double fall = std::pow(smoothstep(0.38, 1.0, r), 1.5);
            const int g = std::clamp(int(std::lround(255 - (255 - cornerGrey) * fall)), 0, 255);
            line[x] = qRgba(g, g, g, 255);
        }
    }
    return img;
}

} // namespace art
