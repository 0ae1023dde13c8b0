/*
 * Turns decoded photos and the print pictures into the frames of a development animation. Photos
 * are decoded as JPEG, then as PNG, checked for a bounded enlargement and set upright. Turn
 * precomputes four bilinear taps per output pixel for one source size and angle, and makeShapeMask
 * and FrameSet reuse them. FrameSet::prepare lays out the card once, keeps the pixels that never
 * change as a static frame and records which card pixels feed each photo-fed output pixel; render
 * then recomputes only those for a level. cardSizedWithMask shares a small mutex-guarded cache
 * across calls.
 */
#include "engine/frames.h"

#include "engine/engine_log.h"
#include "engine/print_geometry.h"
#include "platform/base/text.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace frames {

namespace {

// a over b, a showing by cov (0..255).
inline int mix(int a, int b, int cov)
{
    // Rounds to nearest: a=200, b=100, cov=128 gives (25600 + 12700 + 127) / 255 = 150; cov 255
    // returns a, and cov 0 returns b.
    return (a * cov + b * (255 - cov) + 127) / 255;
}

inline QRgb mixRgb(QRgb a, QRgb b, int cov)
{
    return qRgb(mix(qRed(a), qRed(b), cov), mix(qGreen(a), qGreen(b), cov), mix(qBlue(a), qBlue(b), cov));
}

inline int clampByte(double v)
{
    // Rounds first, then clamps: -3.4 gives 0, 127.5 gives 128, and 300 gives 255.
    return int(std::clamp(std::lround(v), 0L, 255L));
}

// Coverage 0..255 as a weight 0..256, so packed channels can be scaled with a shift.
inline uint32_t weight256(int cov)
{
    // Maps 0 to 0, 127 to 127, 128 to 129 and 255 to 256, so full coverage, multiplied and then
    // shifted down by 8, gives the colour back unchanged.
    return uint32_t(cov + (cov >> 7));
}

// Red and blue, and green, of a pixel scaled by a weight 0..256 (two channels per multiply).
inline uint32_t scaledRB(QRgb c, uint32_t w)
{
    // Red and blue sit in separate 16-bit lanes. Each product is at most 255 × 256 = 65280, so the
    // lanes never spill into each other while the weights added into one sum total no more than
    // 256.
    return (c & 0x00FF00FFu) * w;
}
inline uint32_t scaledG(QRgb c, uint32_t w)
{
    return ((c >> 8) & 0xFFu) * w;
}
inline QRgb packScaled(uint32_t rb, uint32_t g)
{
    // A half is added to each lane before the shift, so the result rounds. Green was multiplied in
    // place at bits 8 to 15 and only needs masking. Example: red 200 at weight 128 gives (25600 +
    // 128) >> 8 = 100.
    return 0xFF000000u | (((rb + 0x00800080u) >> 8) & 0x00FF00FFu) | (((g + 0x80u) << 0) & 0xFF00u);
}

// How much of a masked picture's pixel shows: black mask shows all, white nothing.
inline int coverageAt(const platform::Picture& p, int x, int y)
{
    // Off the picture, or on a null picture, nothing shows, and a picture without a mask shows
    // fully. The mask is read as 8-bit grey, so prepare normalises the pieces first.
    if (p.isNull() || x < 0 || y < 0 || x >= p.width() || y >= p.height())
        return 0;
    if (!p.hasMask())
        return 255;
    return 255 - p.mask.constScanLine(y)[x];
}

inline QRgb colourAt(const platform::Picture& p, int x, int y)
{
    // No bounds check: callers test x and y first, and the image must be 32 bits per pixel.
    return reinterpret_cast<const QRgb*>(p.image.constScanLine(y))[x];
}

} // namespace

// ---- decoding, orientation, enlargement --------------------------------------------------------

platform::Picture decodePhoto(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) {
        qCDebug(lcEngine, "photo not decoded: %s: not a file, or an empty one", qUtf8Printable(path));
        return {};
    }
    platform::JpegDecodeOptions options;
    options.allowDamaged = false;
    // Both sides at least 1252, so the reduced photo still covers 1216 x 1252 either way round
    // and the enlargement rule never sees a difference.
    options.minimumSize = QSize(printGeometry::kPhotoHeight, printGeometry::kPhotoHeight);
    // JPEG is tried first, with the minimum size. A null or zero-sized result falls back to PNG,
    // which has no minimum, and a second failure gives a null picture.
    platform::Picture photo = platform::openAsJpeg(path, options);
    if (!photo.isNull() && photo.width() > 0 && photo.height() > 0)
        return photo;
    const platform::PngPicture png = platform::openAsPng(path, 0.0);
    if (!png.isNull() && png.width() > 0 && png.height() > 0)
        return png.Pict();
    return {};
}

std::optional<QSize> enlargedSize(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    // A smaller photo is enlarged to cover the print's photo window.
    using printGeometry::kPhotoHeight, printGeometry::kPhotoWidth;
    // Both sides must already be large enough: a photo whose other side is short is still
    // enlarged.
    if (w >= kPhotoWidth && h >= kPhotoHeight)
        return std::nullopt;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // When the photo is narrower than tall, the width is fixed and the height scaled; otherwise
    // the height is fixed. Example: a 1000 × 500 photo becomes (2 × kPhotoHeight) × kPhotoHeight,
    // truncated.
    if (w < h)
        return QSize(kPhotoWidth, platform::truncToInt(double(kPhotoWidth) * h / w));
    return QSize(platform::truncToInt(double(kPhotoHeight) * w / h), kPhotoHeight);
}

bool enlargementIsSane(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // Checks the size as given and transposed, so the verdict holds whichever way round the photo
    // ends up. Example: a 10 × 4000 strip would become kPhotoWidth × (400 × kPhotoWidth), and is
    // refused when that area exceeds kMaxDecodedPixels.
    for (const QSize s : {size, size.transposed()}) {
        if (const auto target = enlargedSize(s)) {
            if (qint64(target->width()) * target->height() > platform::kMaxDecodedPixels)
                return false;
        }
    }
    return true;
}

platform::Picture orientUpright(platform::Picture photo, const QString& orientationText)
{
    using platform::sameText;
    // Lowered before comparing. Each recognised text maps to a rotation, a mirror, or a rotation
    // then a mirror; any other text, empty included, returns the photo unchanged.
    const QString o = orientationText.toLower();
    if (sameText(o, QStringLiteral("right top")))
        return platform::RotateMBS(photo, 270, Qt::white);
    if (sameText(o, QStringLiteral("left top")))
        return platform::HMirrorMBS(platform::RotateMBS(photo, 270, Qt::white));
    if (sameText(o, QStringLiteral("bottom right")))
        return platform::RotateMBS(photo, 180, Qt::white);
    if (sameText(o, QStringLiteral("left bottom")))
        return platform::RotateMBS(photo, 90, Qt::white);
    if (sameText(o, QStringLiteral("right bottom")))
        return platform::HMirrorMBS(platform::RotateMBS(photo, 90, Qt::white));
    if (sameText(o, QStringLiteral("top right")))
        return platform::HMirrorMBS(photo);
    if (sameText(o, QStringLiteral("bottom left")))
        return platform::VMirrorMBS(photo);
    return photo;
}

// ---- the turn ------------------------------------------------------------------------------------

Turn::Turn(QSize source, int degrees) : m_source(source)
{
    // Brings any angle into 0..359, so -90 becomes 270; only multiples of 90 take the rounding
    // below.
    const int quarter = ((degrees % 360) + 360) % 360;
    double c = std::cos(degrees * M_PI / 180.0);
    double s = std::sin(degrees * M_PI / 180.0);
    // Quarter and half turns move whole pixels.
    if (quarter % 90 == 0) {
        c = std::round(c);
        s = std::round(s);
    }
    const int w = source.width();
    const int h = source.height();
    // The bounding box of the turned rectangle; the 1e-6 keeps a size such as 100.0000001 from
    // rounding up to 101. Example: 100 × 50 at 90° gives 50 × 100.
    const int tw = int(std::ceil(w * std::abs(c) + h * std::abs(s) - 1e-6));
    const int th = int(std::ceil(w * std::abs(s) + h * std::abs(c) - 1e-6));
    m_size = QSize(std::max(tw, 0), std::max(th, 0));
    m_taps.resize(size_t(m_size.width()) * size_t(m_size.height()));

    size_t k = 0;
    for (int y = 0; y < m_size.height(); ++y) {
        const double dy = y + 0.5 - m_size.height() / 2.0;
        for (int x = 0; x < m_size.width(); ++x, ++k) {
            const double dx = x + 0.5 - m_size.width() / 2.0;
            // Counter-clockwise on screen (y down) forward is x' = x c + y s, y' = -x s + y c.
            const double sx = dx * c - dy * s + w / 2.0 - 0.5;
            const double sy = dx * s + dy * c + h / 2.0 - 0.5;
            // The 1e-9 keeps a coordinate that floating error left a hair below a whole number on
            // that pixel, not the one before.
            const double fx0 = std::floor(sx + 1e-9);
            const double fy0 = std::floor(sy + 1e-9);
            const int x0 = int(fx0);
            const int y0 = int(fy0);
            // Sixteenths of a pixel: the four weights then sum to 256.
            const uint32_t wx1 = uint32_t(std::clamp(std::lround((sx - fx0) * 16.0), 0L, 16L));
            const uint32_t wy1 = uint32_t(std::clamp(std::lround((sy - fy0) * 16.0), 0L, 16L));
            const uint32_t wx0 = 16 - wx1;
            const uint32_t wy0 = 16 - wy1;
            Tap& tap = m_taps[k];
            const int xs[4] = {x0, x0 + 1, x0, x0 + 1};
            const int ys[4] = {y0, y0, y0 + 1, y0 + 1};
            const uint32_t ws[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};
            for (int i = 0; i < 4; ++i) {
                // A tap off the source, or one with zero weight, stores index -1, and the turn
                // functions read the background colour for it.
                const bool inside = xs[i] >= 0 && ys[i] >= 0 && xs[i] < w && ys[i] < h && ws[i] != 0;
                tap.index[i] = inside ? ys[i] * w + xs[i] : -1;
                tap.weight[i] = ws[i];
            }
        }
    }
}

QImage Turn::turnColour(const QImage& src, QRgb background) const
{
    // The source must have the size given to the constructor, since the taps hold indices computed
    // from that width. A null output from a failed allocation is returned as it is.
    const QImage in = src.convertToFormat(QImage::Format_RGB32);
    QImage out(m_size, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QRgb* s = reinterpret_cast<const QRgb*>(in.constBits());
    const int stride = int(in.bytesPerLine() / 4);
    const int w = m_source.width();
    size_t k = 0;
    for (int y = 0; y < m_size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < m_size.width(); ++x, ++k) {
            const Tap& tap = m_taps[k];
            uint32_t r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                const int idx = tap.index[i];
                const QRgb p = idx < 0 ? background : s[(idx / w) * stride + idx % w];
                r += tap.weight[i] * qRed(p);
                g += tap.weight[i] * qGreen(p);
                b += tap.weight[i] * qBlue(p);
            }
            // The four weights sum to 256, so each sum is at most 65280, and adding 128 before the
            // shift rounds to nearest.
            line[x] = qRgb((r + 128) >> 8, (g + 128) >> 8, (b + 128) >> 8);
        }
    }
    return out;
}

QImage Turn::turnGrey(const QImage& src, uchar background) const
{
    const QImage in = src.convertToFormat(QImage::Format_Grayscale8);
    QImage out(m_size, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const int w = m_source.width();
    size_t k = 0;
    for (int y = 0; y < m_size.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < m_size.width(); ++x, ++k) {
            const Tap& tap = m_taps[k];
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                const int idx = tap.index[i];
                v += tap.weight[i] * (idx < 0 ? background : in.constScanLine(idx / w)[idx % w]);
            }
            line[x] = uchar((v + 128) >> 8);
        }
    }
    return out;
}

// ---- shared pieces ------------------------------------------------------------------------------

platform::Picture cardSizedWithMask(const platform::PngPicture& picture)
{
    if (picture.isNull())
        return {};
    // The print pictures are loaded once per run; every print asks for the same thumbnails.
    static std::mutex lock;
    // The mutex lets several threads share the cache. The key is the image's cache key, which
    // stays the same while the image data is unchanged.
    static QHash<qint64, platform::Picture> cache;
    const qint64 key = picture.rgba.cacheKey();
    std::lock_guard guard(lock);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // More than eight entries empties the whole cache before inserting.
        if (cache.size() > 8)
            cache.clear();
        it = cache.insert(
            key, platform::ScaleImageAndMaskMBS(picture.CombinePictureWithMask(), kCardWidth, kCardHeight, true));
    }
    return it.value();
}

platform::Picture makeShapeMask(int degree, QSize window)
{
    // The all-black card is turned over a white background, so the card's area comes out black,
    // its edges grey and the rest white. Since black means shown, the mask lets through only the
    // card's turned outline, cropped to window at its top-left.
    const Turn turn(QSize(kCardWidth, kCardHeight), degree);
    QImage card(turn.source(), QImage::Format_Grayscale8);
    card.fill(0);
    const QImage turned = turn.turnGrey(card, 255);
    platform::Picture mask = platform::Picture::filled(window.width(), window.height(), Qt::white);
    for (int y = 0; y < std::min(window.height(), turned.height()); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(mask.image.scanLine(y));
        const uchar* t = turned.constScanLine(y);
        for (int x = 0; x < std::min(window.width(), turned.width()); ++x)
            line[x] = qRgb(t[x], t[x], t[x]);
    }
    return mask;
}

// ---- the frames ---------------------------------------------------------------------------------

FrameSet::FrameSet(FramePieces pieces)
{
    prepare(std::move(pieces));
}

void FrameSet::prepare(FramePieces p)
{
    for (platform::Picture* piece : {&p.tintedPhoto, &p.frameThumb, &p.invertedVignette})
        if (!piece->isNull())
            piece->normalise(); // 32-bit colour and 8-bit mask, as the loops below read them
    const QSize window = p.window;
    // With no steps, an empty window or no photo, it returns before any table is built and before
    // m_steps and m_count are set.
    if (p.steps <= 0 || window.isEmpty() || p.tintedPhoto.isNull())
        return;
    const Turn turn(QSize(kCardWidth, kCardHeight), p.degree);

    // The card without the photo: white, black from (10, 10), the frame thumbnail over it.
    QImage card(kCardWidth, kCardHeight, QImage::Format_RGB32);
    // Maps each card pixel to its slot in m_cardPixels, or to -1 where no photo pixel lies under
    // it.
    std::vector<int32_t> photoPixel(size_t(kCardWidth) * kCardHeight, -1); // index into m_cardPixels
    for (int y = 0; y < kCardHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(card.scanLine(y));
        for (int x = 0; x < kCardWidth; ++x) {
            const QRgb under = (x >= kThumbInset && y >= kThumbInset) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            const int fc = coverageAt(p.frameThumb, x, y);
            const QRgb frameColour = fc > 0 ? colourAt(p.frameThumb, x, y) : qRgb(0, 0, 0);
            // The frame over the under colour, with weights w and 256 - w; frameColour is black
            // where the frame has no coverage, and it then has weight 0.
            const uint32_t w = weight256(fc);
            line[x] = packScaled(scaledRB(frameColour, w) + scaledRB(under, 256 - w),
                                 scaledG(frameColour, w) + scaledG(under, 256 - w));
            const int tx = x - kThumbInset;
            const int ty = y - kThumbInset;
            const bool underPhoto = tx >= 0 && ty >= 0 && tx < p.tintedPhoto.width() && ty < p.tintedPhoto.height();
            // Only photo pixels the frame does not fully cover change with the level. At coverage
            // 255, photoKeep is 0 and the pixel is static; coverage 128 gives frame 129 and
            // photoKeep 127.
            if (underPhoto && fc < 255) {
                photoPixel[size_t(y) * kCardWidth + x] = int32_t(m_cardPixels.size());
                CardPixel px;
                px.tinted = colourAt(p.tintedPhoto, tx, ty);
                px.frameRB = scaledRB(frameColour, weight256(fc));
                px.frameG = scaledG(frameColour, weight256(fc));
                px.photoKeep = uint16_t(256 - weight256(fc));
                const bool hasVignette =
                    !p.invertedVignette.isNull() && x < p.invertedVignette.width() && y < p.invertedVignette.height();
                // Where the vignette picture does not reach, grey and weight are 0, so the mask
                // value is 0 and the photo shows fully.
                px.vignetteGrey = hasVignette ? uint8_t(qGray(colourAt(p.invertedVignette, x, y))) : 0;
                px.vignetteWeight = uint16_t(weight256(hasVignette ? coverageAt(p.invertedVignette, x, y) : 0));
                m_cardPixels.push_back(px);
            }
        }
    }

    // Frame pixels fed by a photo pixel are worked out per frame; the rest is kept once. What the
    // card's unchanging pixels give such a frame pixel is summed here: the sums are whole numbers,
    // so adding the photo's share later gives what turning the whole card would.
    const QImage turned = turn.turnColour(card, qRgb(0, 0, 0));
    const QRgb* cardPixels = reinterpret_cast<const QRgb*>(card.constBits()); // stride = width
    // Window pixels beyond the turned card stay white. The rest are copied from the turned card,
    // and the photo-fed ones among them are overwritten in render.
    m_staticFrame = QImage(window, QImage::Format_RGB32);
    m_staticFrame.fill(Qt::white);
    const int cw = std::min(window.width(), turned.width());
    const int ch = std::min(window.height(), turned.height());
    for (int y = 0; y < ch; ++y) {
        std::copy_n(reinterpret_cast<const QRgb*>(turned.constScanLine(y)), cw,
                    reinterpret_cast<QRgb*>(m_staticFrame.scanLine(y)));
        for (int x = 0; x < cw; ++x) {
            const Turn::Tap& tap = turn.taps()[size_t(y) * turned.width() + x];
            PhotoTarget target{};
            bool fedByPhoto = false;
            for (int i = 0; i < 4; ++i) {
                target.photo[i] = -1;
                target.weight[i] = tap.weight[i];
                const int idx = tap.index[i];
                if (idx < 0)
                    continue; // the black around the turned card adds nothing
                if (photoPixel[size_t(idx)] >= 0) {
                    target.photo[i] = photoPixel[size_t(idx)];
                    fedByPhoto = true;
                } else {
                    // Card pixels without a photo are summed once with their weights; with the
                    // photo shares they carry at most 256 in all, so the lanes cannot overflow in
                    // render.
                    target.fixedRB += scaledRB(cardPixels[idx], tap.weight[i]);
                    target.fixedG += scaledG(cardPixels[idx], tap.weight[i]);
                }
            }
            if (fedByPhoto) {
                // As an offset into a frame of this size (same format, same stride).
                target.offset = y * int(m_staticFrame.bytesPerLine() / 4) + x;
                m_targets.push_back(target);
            }
        }
    }

    // The red mark of the last frame: its shape drawn at (100, 150) of a white card, turned.
    if (!p.markShape.isNull()) {
        platform::Picture markMask = platform::Picture::filled(kCardWidth, kCardHeight, Qt::white);
        markMask.drawPicture(p.markShape, kMarkLeft, kMarkTop);
        // Turned over white, so nothing outside the card counts as mark; coverage is 255 minus the
        // grey, so black mark pixels give full coverage.
        const QImage turnedMark = turn.turnGrey(markMask.image.convertToFormat(QImage::Format_Grayscale8), 255);
        m_markCoverage.assign(size_t(window.width()) * window.height(), 0);
        for (int y = 0; y < std::min(window.height(), turnedMark.height()); ++y)
            for (int x = 0; x < std::min(window.width(), turnedMark.width()); ++x)
                m_markCoverage[size_t(y) * window.width() + x] = uint8_t(255 - turnedMark.constScanLine(y)[x]);
    }
    m_steps = p.steps;
    m_count = p.steps + 1;
}

bool FrameSet::isAvailable(int i) const
{
    // Indices run from 0 to steps, which makes steps + 1 frames; after release, only the last one
    // is available.
    if (i < 0 || i >= m_count)
        return false;
    return !m_released || i == m_count - 1;
}

void FrameSet::releaseFramesBeforeLast()
{
    // Does nothing a second time or on an empty set. The last frame is rendered first because
    // render needs the tables that are freed below.
    if (m_released || m_count == 0)
        return;
    m_lastFrame = render(m_steps);
    m_released = true;
    m_staticFrame = QImage();
    // Emptied and given back, not just cleared.
    std::vector<uint8_t>().swap(m_markCoverage);
    std::vector<CardPixel>().swap(m_cardPixels);
    std::vector<PhotoTarget>().swap(m_targets);
}

qint64 FrameSet::heldBytes() const
{
    // Counts capacities. After release, the tables and the static frame hold nothing, so only the
    // last frame counts.
    return m_staticFrame.sizeInBytes() + m_lastFrame.sizeInBytes() + qint64(m_markCoverage.capacity()) +
           qint64(m_cardPixels.capacity() * sizeof(CardPixel)) + qint64(m_targets.capacity() * sizeof(PhotoTarget));
}

platform::Picture FrameSet::operator[](int i) const
{
    if (!isAvailable(i))
        return {};
    // Before release, each call renders its frame afresh and nothing is cached; after release, the
    // stored last frame is returned.
    return platform::Picture(m_released ? m_lastFrame : render(i));
}

QImage FrameSet::render(int level) const
{
    // t runs from 0 at level 0 to 1 at steps, and b from -255 to 0. Example: level 200 of 400
    // gives t = 0.5, b = -127.5 and photoWeight 32768.
    const double t = double(level) * (1.0 / m_steps);
    const double b = (double(level) / m_steps - 1.0) * 255.0;
    // The blend weights in 1/65536 and the brightness shift as a table, once per frame.
    const uint32_t photoWeight = uint32_t(std::lround(t * 65536.0));
    const uint32_t paperWeight = 65536 - photoWeight;
    const QRgb paper = printGeometry::kPaperColour;
    // The paper share carries the rounding half, 32768, so the >> 16 below rounds to nearest.
    const uint32_t paperR = qRed(paper) * paperWeight + 32768;
    const uint32_t paperG = qGreen(paper) * paperWeight + 32768;
    const uint32_t paperB = qBlue(paper) * paperWeight + 32768;
    uint8_t shifted[256];
    // The vignetting grey darkened by |b|: at level 0 every entry is 0, so the vignetting has no
    // effect; at the full level, the grey is unchanged.
    for (int g = 0; g < 256; ++g)
        shifted[g] = uint8_t(clampByte(g + b));

    // The card's photo pixels: photo blended from the paper, over black through the vignetting
    // mask, under the frame.
    std::vector<QRgb> photoPixels(m_cardPixels.size());
    for (size_t k = 0; k < m_cardPixels.size(); ++k) {
        const CardPixel& px = m_cardPixels[k];
        const uint32_t r = (qRed(px.tinted) * photoWeight + paperR) >> 16;
        const uint32_t g = (qGreen(px.tinted) * photoWeight + paperG) >> 16;
        const uint32_t bl = (qBlue(px.tinted) * photoWeight + paperB) >> 16;
        // The vignetting drawn into the photo's black mask; what the mask lets through shows
        // over the black card.
        const uint32_t maskValue = (shifted[px.vignetteGrey] * uint32_t(px.vignetteWeight) + 128) >> 8;
        // Example: grey 200 at weight 256 and level 200 of 400 shifts to 73, the lround of 72.5,
        // so the mask is 73 and show = weight256(182) = 183.
        const uint32_t show = weight256(int(255 - maskValue));
        // Red goes to bits 16 to 23 and blue to 0 to 7, the lane layout packScaled expects, and
        // both are scaled by show at once.
        const QRgb photo = packScaled(((r << 16) | bl) * show, g * show);
        photoPixels[k] =
            packScaled(px.frameRB + scaledRB(photo, px.photoKeep), px.frameG + scaledG(photo, px.photoKeep));
    }

    // A copy, so m_staticFrame is never written; the targets' offsets use its stride, which the
    // copy shares.
    QImage frame = m_staticFrame.copy();
    if (frame.isNull())
        return frame;
    QRgb* out = reinterpret_cast<QRgb*>(frame.bits());
    for (const PhotoTarget& target : m_targets) {
        uint32_t rb = target.fixedRB;
        uint32_t g = target.fixedG;
        for (int i = 0; i < 4; ++i) {
            const int32_t k = target.photo[i];
            if (k < 0)
                continue;
            rb += scaledRB(photoPixels[size_t(k)], target.weight[i]);
            g += scaledG(photoPixels[size_t(k)], target.weight[i]);
        }
        out[target.offset] = packScaled(rb, g);
    }

    // The mark appears only on the last frame. mixRgb lays the red over the pixel by its coverage,
    // and zero coverage leaves the pixel untouched.
    if (level == m_steps && !m_markCoverage.empty()) {
        const QRgb red = markColour().rgb();
        const int width = frame.width();
        for (int y = 0; y < frame.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
            const uint8_t* cov = &m_markCoverage[size_t(y) * width];
            for (int x = 0; x < width; ++x)
                if (cov[x])
                    line[x] = mixRgb(red, line[x], cov[x]);
        }
    }
    return frame;
}

} // namespace frames
