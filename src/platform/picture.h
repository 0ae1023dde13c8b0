#pragma once
// Pictures as the program handles them: a 32-bit colour image with an optional 8-bit grey mask.
// In a mask black (0) shows the picture, white (255) hides it and greys show it partly.
// Every operation returns a new picture and leaves its input unchanged.
//
// This header is the contract between the picture layer and its callers (engine, composition,
// windows). Formulas are documented beside each operation.

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <vector>

namespace platform {

struct Picture {
    QImage image; // QImage::Format_RGB32 (alpha byte ignored)
    QImage mask;  // QImage::Format_Grayscale8, same size as image; null when the picture has none

    Picture() = default;
    explicit Picture(QImage img, QImage msk = {});
    // A new picture of a size, filled with a colour (white by default), without mask.
    static Picture filled(int width, int height, QColor colour = Qt::white);

    bool isNull() const { return image.isNull(); }
    int width() const { return image.width(); }
    int height() const { return image.height(); }
    QSize size() const { return image.size(); }
    bool hasMask() const { return !mask.isNull(); }
    // The mask, created on first use all black (fully showing).
    QImage& ensureMask();

    // Graphics: fill a rectangle, clipped at the picture's edge.
    void fillRect(const QRect& r, QColor colour);
    // Draws src at its own size with its top-left corner at (x, y), clipped; src's mask (if any)
    // decides how much of each pixel shows (coverage = 255 - mask value).
    void drawPicture(const Picture& src, int x, int y);
    // Draws src scaled into the destination rectangle (smooth), through src's mask.
    void drawPictureScaled(const Picture& src, const QRect& dest);
    // Draws src's grey level into this picture's mask at (x, y) (creating the mask first).
    // Where src has its own mask, src's grey is blended over the existing mask value by src's
    // coverage, so a masked source only changes the mask where it shows.
    void drawIntoMask(const Picture& src, int x, int y);

    // The picture as one ARGB32 premultiplied image (alpha = 255 - mask); for painting.
    QImage toArgb() const;
};

// A PNG picture: its colour picture, its alpha as a grey picture, and both combined.
struct PngPicture {
    QImage rgba; // QImage::Format_ARGB32 as decoded

    bool isNull() const { return rgba.isNull(); }
    int width() const { return rgba.width(); }
    int height() const { return rgba.height(); }
    // Colour picture without alpha.
    Picture Pict() const;
    // The alpha as a grey picture in mask form: black where opaque, white where transparent.
    Picture Mask() const;
    // The colour picture with the alpha as its mask.
    Picture CombinePictureWithMask() const;
};

// ---- decoders -----------------------------------------------------------------------------------
// Pictures above this many pixels are refused like undecodable ones (decompression bombs).
inline constexpr qint64 kMaxDecodedPixels = 120'000'000;

struct JpegDecodeOptions {
    bool allowDamaged = false;
    // When set, the decoder may scale by 1/2, 1/4 or 1/8 in the DCT domain as long as the
    // result stays at least this many pixels on each side (after nothing else).
    QSize minimumSize;
};
Picture openAsJpeg(const QString& path, const JpegDecodeOptions& options = {});
Picture jpegFromBytes(const QByteArray& bytes, const JpegDecodeOptions& options = {});
PngPicture openAsPng(const QString& path, double gamma = 0.0);
PngPicture pngFromBytes(const QByteArray& bytes, double gamma = 0.0);

// ---- operations -----------------------------------------------------------------------------------
// Turns counter-clockwise by a whole-degree angle. The result is the bounding box of the turned
// source (w x h for 0 and 180, h x w for 90 and 270); where it lies outside the turned source it
// takes the background colour. Same-size pictures turned by the same angle give same-size results
// that land on each other at (0, 0); a 150 x 182 picture turned by up to 45 degrees fits 250 x 250.
// Quarter and half turns are exact pixel moves. The mask, if any, turns with it (outside: white).
Picture RotateMBS(const Picture& p, int degrees, QColor background);
Picture Rotate90MBS(const Picture& p);  // counter-clockwise quarter turn
Picture Rotate180MBS(const Picture& p);
Picture Rotate270MBS(const Picture& p); // clockwise quarter turn
Picture HMirrorMBS(const Picture& p);   // left to right
Picture VMirrorMBS(const Picture& p);   // top to bottom
// Anti-aliased (area-averaging) scale to a size; ScaleImageAndMask scales the mask along.
Picture ScaleMBS(const Picture& p, int width, int height, bool antiAlias = true);
Picture ScaleImageAndMaskMBS(const Picture& p, int width, int height, bool antiAlias = true);
// Per-channel contrast: c' = clamp(128 + (c - 128) * (1 + x)), x = 0 leaves the channel unchanged.
Picture ChangeContrastMBS(const Picture& p, double xr, double xg, double xb);
// Linear brightness: c' = clamp(c + x); -255 gives black, 0 leaves the picture unchanged.
Picture ChangeBrightnessLinearMBS(const Picture& p, double x);
// c' = clamp(round(source * ws + dest * wd)) per channel; same-size pictures.
Picture BlendPicturesMBS(const Picture& source, double sourceWeight, const Picture& dest, double destWeight);
Picture InvertMBS(const Picture& p); // c' = 255 - c
// The bitmap form: a plain copy of the colour picture with the mask dropped.
Picture BitmapMBS(const Picture& p);

// Separable convolution: a horizontal pass with `horizontal`, then a vertical pass with
// `vertical`, each over up to 20 taps centred on the pixel, each pass truncating its result
// toward zero and clamping to 0..255. Pixels outside the picture repeat the edge pixel. Only the
// channels named by the channel mask (1 red, 2 green, 4 blue) are filtered.
struct Convolution {
    std::vector<double> horizontal;
    std::vector<double> vertical;
    int channels = 7;
};
// Returns false (and the source unchanged) when a kernel is empty or longer than 20 taps.
bool convolve(const Picture& source, const Convolution& filter, Picture& destination);

// DrawPictureMBS: draws the source rectangle of src into the destination rectangle of dst,
// stretching it. Mode 3 lays the source's pattern into dst by darkening (min per channel), which
// is how the stripes texture enters a mask picture. Returns false when nothing could be drawn.
bool DrawPictureMBS(Picture& dst, const Picture& src, const QRect& source, const QRect& destination, int mode);

} // namespace platform
