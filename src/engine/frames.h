#pragma once
// The pixel side of preparing a print: decoding the photo no larger than the print needs, turning
// it upright, the enlargement rule, and the 401 development frames. A frame is a pure function of
// its level and a few small shared pieces (tinted photo thumbnail, paper, frame and vignetting
// thumbnails, tilt, red mark), so frames are made when they are shown instead of being stored.
// Nothing here touches module state: it runs on a print engine's worker thread.

#include "platform/picture/picture.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace frames {

// Pieces of a development frame.
inline constexpr int kThumbWidth = 131;
inline constexpr int kThumbHeight = 135;
inline constexpr int kCardWidth = 150;
inline constexpr int kCardHeight = 182;
inline constexpr int kThumbInset = 10; // the photo thumbnail lies at (10, 10) of the card
inline constexpr int kMarkLeft = 100;  // where the red mark's shape lies on the card
inline constexpr int kMarkTop = 150;
inline constexpr QColor markColour()
{
    return QColor(190, 0, 39);
}

// Decodes a photo file: as JPEG (reduced in the DCT domain while both sides stay at least 1252,
// so it still covers the print in either orientation), else as PNG with its alpha dropped. A null
// picture when neither decoder reads it, or when it is not a regular file.
platform::Picture decodePhoto(const QString& path);

// The size a photo must be enlarged to, or nothing when it is at least 1216 wide and 1252 high:
// a portrait photo gets width 1216, any other height 1252, the other side following the ratio.
std::optional<QSize> enlargedSize(QSize size);

// False for a picture the enlargement would blow up beyond what can be decoded or held (a sliver
// of a few pixels), in either orientation; such a photo is refused like an unreadable one.
bool enlargementIsSane(QSize size);

// Turns a photo upright from its EXIF orientation text ("right top", ..., letter case ignored);
// "" or anything unknown leaves it as it is.
platform::Picture orientUpright(platform::Picture photo, const QString& orientationText);

// A turn of every picture of one size by one angle, counter-clockwise, anti-aliased, into the
// bounding box of the turned picture. The sampling is worked out once and then applied to the
// card of each frame, to the shape and to the mark, so all of them land exactly on each other.
class Turn {
public:
    Turn() = default;
    Turn(QSize source, int degrees);

    QSize source() const { return m_source; }
    QSize size() const { return m_size; }
    // Turns a 32-bit colour image of the source size; outside the source: background.
    QImage turnColour(const QImage& src, QRgb background) const;
    // Turns an 8-bit grey plane of the source size; outside the source: background.
    QImage turnGrey(const QImage& src, uchar background) const;

    struct Tap {
        int32_t index[4];   // source pixel index, -1 for the background
        uint32_t weight[4]; // weights in 1/256, summing to 256
    };
    const std::vector<Tap>& taps() const { return m_taps; }

private:
    QSize m_source;
    QSize m_size;
    std::vector<Tap> m_taps; // one per destination pixel, row by row
};

// The shared pieces every frame is built from.
struct FramePieces {
    platform::Picture tintedPhoto;      // 131 x 135, the photo thumbnail with the print's tint
    platform::Picture frameThumb;       // 150 x 182, the print frame with its alpha as mask
    platform::Picture invertedVignette; // 150 x 182, the inverted vignetting thumbnail (mask kept)
    platform::Picture markShape;        // the red mark's shape (black shows), may be null
    int degree = 0;
    QSize window{250, 250};
    int steps = 400;
};

// The frame thumbnail and vignetting thumbnail of the print pictures at card size, computed once
// per picture and kept (every print uses the same ones).
platform::Picture cardSizedWithMask(const platform::PngPicture& picture);

// The window's shape: white outside the turned card, black inside.
platform::Picture makeShapeMask(int degree, QSize window);

// The development frames of one print: element i is the frame of level i, 0 to steps. A frame
// is made each time it is asked for, from what all frames share, worked out once. Asking for one
// changes nothing in the set, so any thread may read frames of the same set at once.
class FrameSet {
public:
    FrameSet() = default;
    explicit FrameSet(FramePieces pieces);

    // steps + 1 once built; 0 for an engine that has prepared nothing.
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Frame i, made now; a null picture outside 0..steps and for a released frame.
    platform::Picture operator[](int i) const;
    bool isAvailable(int i) const;
    // Frames 0 to steps - 1 become unavailable (after the final save); the last stays, made once
    // and kept, and what only the others needed is freed.
    void releaseFramesBeforeLast();
    // The memory the set holds for its frames.
    qint64 heldBytes() const;

private:
    void prepare(FramePieces pieces);
    QImage render(int level) const;

    int m_count = 0;
    int m_steps = 0;
    bool m_released = false;
    QImage m_lastFrame;                  // once released: the last frame, in place of what it was made from
    QImage m_staticFrame;                // the frame with everything that never changes
    std::vector<uint8_t> m_markCoverage; // per frame pixel, how much of the red mark shows
    // Precomputed per card pixel under the photo window's opening (a photo pixel): the tinted
    // photo, the frame's colour already scaled by its coverage, what the frame leaves of the
    // photo, the vignetting grey and its coverage (weights 0..256).
    struct CardPixel {
        QRgb tinted;
        uint32_t frameRB;
        uint32_t frameG;
        uint16_t photoKeep;
        uint16_t vignetteWeight;
        uint8_t vignetteGrey;
    };
    std::vector<CardPixel> m_cardPixels;
    // A frame pixel that a photo pixel feeds: the sum its unchanging card pixels give it (red and
    // blue, and green, scaled by their weights), and its taps on photo pixels.
    struct PhotoTarget {
        int offset; // into a frame of the static frame's size and stride
        uint32_t fixedRB;
        uint32_t fixedG;
        int32_t photo[4]; // index into m_cardPixels, -1 for none
        uint32_t weight[4];
    };
    std::vector<PhotoTarget> m_targets;
};

} // namespace frames
