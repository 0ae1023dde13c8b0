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
#include <functional>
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
    // decides how much of each pixel shows: with coverage a = 255 - mask value,
    // c' = round((src * a + c * (255 - a)) / 255) per channel. This picture's mask is unchanged.
    void drawPicture(const Picture& src, int x, int y);
    // Draws src scaled into the destination rectangle (smooth), through src's mask.
    void drawPictureScaled(const Picture& src, const QRect& dest);
    // Draws src's grey level g = (11 r + 16 g + 5 b) / 32 into this picture's mask at (x, y),
    // clipped (creating the mask first). Where src has its own mask, g is blended over the existing
    // mask value by src's coverage as in drawPicture, so a masked source only changes the mask
    // where it shows.
    void drawIntoMask(const Picture& src, int x, int y);

    // Brings members that were assigned directly to the formats above (a mask of another size is
    // dropped). Every operation does this for its inputs; cheap when nothing needs converting.
    void normalise();

    // How the colours of a masked picture stand where its mask shows it only partly.
    enum class Colours {
        Own,         // every pixel has its own colour; the mask says how much of it shows
        LaidOnBlack, // already laid on black by the mask's coverage (a picture turned on black and
                     // cut with its shape turned alike): the coverage is in them once already
    };
    // The picture as one ARGB32 premultiplied image (alpha = 255 - mask); for painting.
    QImage toArgb(Colours colours = Colours::Own) const;

    // Same pixels and same mask.
    bool operator==(const Picture&) const = default;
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

    bool operator==(const PngPicture&) const = default;
};

// ---- decoders -----------------------------------------------------------------------------------
// Pictures above this many pixels are refused like undecodable ones (decompression bombs).
inline constexpr qint64 kMaxDecodedPixels = 120'000'000;

struct JpegDecodeOptions {
    // False: a file libjpeg finds corrupt (truncated data, bad codes) gives a null picture. True:
    // libjpeg's repaired picture is returned (missing parts grey).
    bool allowDamaged = false;
    // When valid, the decoder scales in the DCT domain by the smallest of 1/8, 1/4, 3/8 and 1/2
    // (libjpeg's 1/d for d = 8 down to 2) whose result is still at least this many pixels on each
    // side; full size when none is.
    QSize minimumSize;
    // Called once the file is open, before any of it is read. None in the program: it lets a test
    // change the file under the decoder.
    std::function<void()> opened;
};
// JPEG files (baseline and progressive; grey and CMYK/YCCK turn into RGB). Null when unreadable,
// damaged (see allowDamaged), or when the header's size is above kMaxDecodedPixels; the size is
// checked from the header before any pixel memory is allocated.
Picture openAsJpeg(const QString& path, const JpegDecodeOptions& options = {});
Picture jpegFromBytes(const QByteArray& bytes, const JpegDecodeOptions& options = {});
// PNG files only, as ARGB32. gamma 0 (what the program passes) keeps the stored colours; a positive
// gamma corrects them by c' = round(255 (c / 255)^(1 / gamma)). Null when unreadable or when the
// header's size is above kMaxDecodedPixels (checked before decoding).
PngPicture openAsPng(const QString& path, double gamma = 0.0);
PngPicture pngFromBytes(const QByteArray& bytes, double gamma = 0.0);

// ---- operations -----------------------------------------------------------------------------------
// Turns counter-clockwise by a whole-degree angle. The result is the bounding box of the turned
// source, rotatedSize(): w x h for 0 and 180, h x w for 90 and 270, otherwise
// ceil(w |cos a| + h |sin a|) x ceil(w |sin a| + h |cos a|); where it lies outside the turned source
// it takes the background colour. The source's centre lands on the result's centre, and other
// angles sample bilinearly (edges blend into the background). Same-size pictures turned by the same
// angle give same-size results that land on each other at (0, 0); a 150 x 182 picture turned by up
// to 45 degrees is at most 235 x 235, so it fits 250 x 250. Quarter and half turns are exact pixel
// moves. The mask, if any, turns with it (outside: white, hidden).
Picture RotateMBS(const Picture& p, int degrees, QColor background);
QSize rotatedSize(QSize size, int degrees);
Picture Rotate90MBS(const Picture& p); // counter-clockwise quarter turn
Picture Rotate180MBS(const Picture& p);
Picture Rotate270MBS(const Picture& p); // clockwise quarter turn
Picture HMirrorMBS(const Picture& p);   // left to right
Picture VMirrorMBS(const Picture& p);   // top to bottom
// Mirrors and turns move the mask along. The colour operations below (contrast, brightness, blend,
// invert) change colours only and keep the mask of their (source) picture.

// Anti-aliased scale to a size (area averaging when shrinking, bilinear when enlarging; antiAlias
// false picks the nearest pixel). ScaleMBS drops the mask; ScaleImageAndMaskMBS scales it along.
// A size of 0 or less gives a null picture.
Picture ScaleMBS(const Picture& p, int width, int height, bool antiAlias = true);
Picture ScaleImageAndMaskMBS(const Picture& p, int width, int height, bool antiAlias = true);
// Per-channel contrast: c' = clamp(round(128 + (c - 128) * (1 + x))), x = 0 leaves the channel
// unchanged, x = -1 makes it a flat 128.
Picture ChangeContrastMBS(const Picture& p, double xr, double xg, double xb);
// Linear brightness: c' = clamp(round(c + x)); -255 gives black, 0 leaves the picture unchanged.
Picture ChangeBrightnessLinearMBS(const Picture& p, double x);
// c' = clamp(round(source * ws + dest * wd)) per channel (weights (1, 0) give source, (0, 1) give
// dest). The result has the source's size and mask; where dest is smaller its missing pixels count
// as black.
Picture BlendPicturesMBS(const Picture& source, double sourceWeight, const Picture& dest, double destWeight);
Picture InvertMBS(const Picture& p); // c' = 255 - c
// The bitmap form: a plain copy of the colour picture with the mask dropped.
Picture BitmapMBS(const Picture& p);

// Separable convolution: a horizontal pass with `horizontal`, then a vertical pass with
// `vertical`, each over up to 20 taps centred on the pixel (tap k of n weighs the pixel at offset
// k - (n - 1) / 2, so an even kernel reaches one further forward), each pass truncating its sum
// toward zero and clamping to 0..255: c' = clamp(trunc(sum w[k] * c[x + k - (n - 1) / 2])). A sum
// within 1e-6 below a whole number counts as that number (0.2 is not exact in binary, and five
// taps of 0.2 over a flat area must keep it flat). Pixels outside the picture repeat the edge
// pixel. Only the channels named by the channel mask (1 red, 2 green, 4 blue) are filtered; the
// others and the mask are kept.
struct Convolution {
    std::vector<double> horizontal;
    std::vector<double> vertical;
    int channels = 7;
};
// Returns false (and the source unchanged) when a kernel is empty or longer than 20 taps.
bool convolve(const Picture& source, const Convolution& filter, Picture& destination);

// DrawPictureMBS: draws the source rectangle of src (clipped to src) into the destination
// rectangle of dst, stretching it smoothly, clipped at dst's edge; masks play no part.
// Mode 0 copies. Mode 3 lightens, c' = max(texture, c) per channel: the texture's dark pattern
// enters only where dst is dark and white stays white. That is how the stripes land in a mask
// picture: on the opaque (black) card of a frame mask, or on the black photo window of its
// inverse, while the other part stays white (hidden, or adding nothing).
// Returns true when drawn (also when the destination lies wholly outside dst); false for a null
// picture, an empty rectangle, a source rectangle outside src or another mode.
inline constexpr int kDrawCopy = 0;
inline constexpr int kDrawLighten = 3;
bool DrawPictureMBS(Picture& dst, const Picture& src, const QRect& source, const QRect& destination, int mode);

} // namespace platform
